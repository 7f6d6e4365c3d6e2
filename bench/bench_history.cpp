// The browsing history: the cost of recording one visit (a durable SQLite commit on a real file)
// and of one keystroke's address-bar suggestions over a generated history of 100,000 addresses
// with realistic titles and addresses. The keystroke figures are reported as median and 95th
// percentile counters (milliseconds) over a typing sequence.

#include "BenchMain.h"
#include "history/HistoryStore.h"
#include "history/UrlSuggestions.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace ondrel::bench {

namespace {

constexpr qint64 kDay = 24 * 3600 * 1000LL;
constexpr qint64 kNow = 1700000000000LL;

const char *const kWords[] = {
    "news",     "weather",    "forecast", "recipe",  "chicken", "pasta",   "how",     "to",     "install", "linux",    "python",
    "tutorial", "best",       "cheap",    "flights", "hotel",   "berlin",  "paris",   "london", "review",  "camera",   "phone",
    "laptop",   "price",      "football", "results", "league",  "table",   "music",   "video",  "live",    "stream",   "download",
    "free",     "software",   "guide",    "history", "world",   "war",     "science", "space",  "nasa",    "mars",     "climate",
    "change",   "energy",     "solar",    "market",  "stock",   "bank",    "account", "login",  "mail",    "calendar", "docs",
    "sheet",    "project",    "issue",    "pull",    "request", "build",   "error",   "fix",    "qt",      "widget",   "combo",
    "box",      "completion", "history",  "browser", "tabs",    "search",  "engine",  "map",    "route",   "train",    "bus",
    "ticket",   "concert",    "movie",    "cinema",  "book",    "library", "author",  "garden", "plant",   "tomato",   "apple",
    "banana",   "health",     "doctor",   "sleep",   "running", "shoes",   "jacket",  "sale",
};

QString syllableName(std::mt19937 &random, int syllables) {
    static const char *const parts[] = {"ka",  "lo",  "mi",  "ne",  "ro",  "ta",  "vi", "zu",  "ber", "don", "gal", "hex",
                                        "lin", "mor", "pix", "qua", "sen", "tor", "ul", "wik", "ya",  "gi",  "hub", "pe"};
    QString name;
    for (int i = 0; i < syllables; ++i) name += QLatin1String(parts[random() % std::size(parts)]);
    return name;
}

QList<HistoryEntry> generatedHistory(int count) {
    std::mt19937 random(42);
    QStringList hosts;
    static const char *const tlds[] = {".com", ".org", ".net", ".de", ".io", ".co.uk"};
    for (int i = 0; i < 3000; ++i)
        hosts << (random() % 3 == 0 ? QStringLiteral("www.") : QString()) + syllableName(random, 2 + int(random() % 3)) +
                     QLatin1String(tlds[random() % std::size(tlds)]);
    const auto word = [&random] { return QLatin1String(kWords[random() % std::size(kWords)]); };
    QList<HistoryEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        // A few sites get most of the visits, as in a real history.
        const QString host = hosts[int(std::pow(double(random() % 1000) / 1000.0, 3) * hosts.size())];
        QString path;
        for (int n = 1 + int(random() % 3); n > 0; --n) path += QLatin1Char('/') + word();
        path += QStringLiteral("/%1").arg(i);
        if (random() % 4 == 0) path += QStringLiteral("?q=%1+%2&page=%3").arg(word(), word()).arg(random() % 10);
        QString title;
        for (int n = 3 + int(random() % 6); n > 0; --n) title += (title.isEmpty() ? QString() : QStringLiteral(" ")) + word();
        title += QStringLiteral(" - ") + syllableName(random, 2);
        title[0] = title[0].toUpper();
        const int visits = 1 + int(std::pow(double(random() % 1000) / 1000.0, 6) * 200);
        entries.append({QStringLiteral("https://") + host + path, title, host, kNow - qint64(random() % 365) * kDay, visits});
    }
    return entries;
}

// What a person types, one keystroke at a time.
QStringList keystrokes() {
    QStringList texts;
    for (const char *typed : {"weather berlin", "wikhex", "how to install linux", "news", "tomato recipe", "github.com/qt",
                              "football league table", "pa", "login mail", "qt combo box completion"}) {
        const QString text = QLatin1String(typed);
        for (int i = 1; i <= text.size(); ++i) texts << text.left(i);
    }
    return texts;
}

void BM_SuggestKeystroke100k(benchmark::State &state) {
    UrlSuggestions index;
    index.Load(generatedHistory(100000));
    const QStringList typed{"news.example", "mail.example/inbox", "weather.example"};
    const QStringList texts = keystrokes();
    std::vector<double> times;
    qsizetype next = 0;
    for (auto _ : state) {
        const QString &text = texts[next++ % texts.size()];
        QElapsedTimer timer;
        timer.start();
        const auto list = index.Suggest(text, typed, kNow);
        benchmark::DoNotOptimize(UrlSuggestions::InlineCompletion(text, list));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (qEnvironmentVariableIsSet("BENCH_SLOW") && times.back() > 5) std::printf("%s %.1f\n", qPrintable(text), times.back());
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[times.size() * 95 / 100];
    state.counters["max_ms"] = times.back();
}
BENCHMARK(BM_SuggestKeystroke100k)->Iterations(2000)->Unit(benchmark::kMillisecond);

void BM_LoadIndex100k(benchmark::State &state) {
    const auto entries = generatedHistory(100000);
    for (auto _ : state) {
        UrlSuggestions index;
        index.Load(entries);
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(BM_LoadIndex100k)->Iterations(3)->Unit(benchmark::kMillisecond);

// One recorded visit: one short transaction, synced to the disk before it returns.
void BM_RecordVisit(benchmark::State &state) {
    QTemporaryDir folder;
    HistoryStore store(QDir(folder.path()).filePath(QStringLiteral("history.sqlite")));
    int n = 0;
    for (auto _ : state) {
        const bool revisit = n % 3 == 0;
        benchmark::DoNotOptimize(store.RecordVisit(
            QStringLiteral("https://site%1.example/page/%2").arg(n % 50).arg(revisit ? 1 : n), QStringLiteral("A page title")));
        ++n;
    }
}
BENCHMARK(BM_RecordVisit)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace ondrel::bench

ONDREL_BENCHMARK_MAIN()
