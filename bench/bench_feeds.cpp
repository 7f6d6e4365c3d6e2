// The feed page of a feed document: parsing and generating together, for a small feed and for
// feeds of many items with markup in every description (20,000 items is over 10 MB).

#include "BenchMain.h"
#include "feeds/RssParser.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace ondrel::bench {

namespace {

QString feedOf(int items) {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Bench</title>"
        "<link>http://example.org/</link><description>A feed</description>");
    // The markup is escaped as entities, so it stays text inside the XML description. Each body
    // holds 90 repeats of "word " besides its markup.
    const QString body = QStringLiteral(
                             "&lt;p&gt;Some &lt;b&gt;bold&lt;/b&gt; text with a &lt;a href=\"http://example.org/x\""
                             "&gt;link&lt;/a&gt;. ") +
                         QStringLiteral("word ").repeated(90) + QStringLiteral("&lt;/p&gt;");
    // Each item numbers its title and link with i and carries the same body.
    for (int i = 0; i < items; ++i)
        xml += QStringLiteral(
                   "<item><title>Item %1</title><link>http://example.org/%1</link>"
                   "<pubDate>Mon, 06 Sep 2021 16:45:00 GMT</pubDate><description>%2</description></item>")
                   .arg(i)
                   .arg(body);
    return xml + QStringLiteral("</channel></rss>");
}

void BM_GenerateFeedPage(benchmark::State &state) {
    // state.range(0) is the item count: 10, 1000 or 20000.
    const QString xml = feedOf(int(state.range(0)));
    qint64 pageSize = 0;
    for (auto _ : state) {
        QString page;
        // The page comes back through the out parameter. Its size from the last iteration is
        // reported.
        benchmark::DoNotOptimize(GenerateFeedPage(xml, TRSSParser::LoadText, page));
        pageSize = page.size();
    }
    // Counts the input as UTF-16 in memory: characters times two bytes for each QChar.
    state.SetBytesProcessed(state.iterations() * xml.size() * qint64(sizeof(QChar)));
    // Measured in UTF-8 instead, so this can differ from the bytes-processed figure.
    state.counters["input_MB"] = double(xml.toUtf8().size()) / 1e6;
    state.counters["page_chars"] = double(pageSize);
}
BENCHMARK(BM_GenerateFeedPage)->Arg(10)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace ondrel::bench

ONDREL_BENCHMARK_MAIN()
