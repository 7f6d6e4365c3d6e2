// The browsing history: the cost of recording one visit (a durable SQLite commit on a real file)
// and of one keystroke's address-bar suggestions over a generated history of 100,000 addresses
// with realistic titles and addresses. The keystroke figures are reported as median and 95th
// percentile counters (milliseconds) over a typing sequence.

#include "BenchMain.h"
#include "HistoryWorkload.h"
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
