// The side panel's history search over a generated history of 100,000 addresses: one search
// (keywords in the title, or in the title and the address) as a person types it and presses
// Enter, reported as median and 95th percentile counters in milliseconds; and the first search
// after the history was reset, which reads the store into memory.

#include "BenchMain.h"
#include "HistoryWorkload.h"
#include "favorites/EntrySearch.h"
#include "history/HistoryStore.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace ondrel::bench {

namespace {

constexpr int kEntries = 100000;

// The store, filled once: recording 100,000 visits takes a while even in memory.
HistoryStore &filledStore() {
    static std::unique_ptr<HistoryStore> store = [] {
        auto made = std::make_unique<HistoryStore>(QString());
        for (const HistoryEntry &entry : generatedHistory(kEntries)) made->RecordVisit(entry.url, entry.title, entry.lastVisit);
        return made;
    }();
    return *store;
}

struct Query {
    const char *text;
    bool inUrl;
};
// What people search for: one word, several, a site's name with the address searched, quoted
// words, nothing found.
const Query kQueries[] = {{"weather", false},   {"berlin weather", false},   {"qt combo box", false}, {"nasa, mars", false},
                          {"wikhex", true},     {"\"how to\" linux", false}, {"recipe tomato", true}, {"zzzz", false},
                          {"github.com", true}, {"football table", false},   {"login", true},         {"Solar Energy", false}};

void BM_HistorySearch100k(benchmark::State &state) {
    HistoryStore &store = filledStore();
    HistorySearch search(store);
    search.Search(QStringLiteral("warm"), false);  // the entries in memory before timing
    std::vector<double> times;
    qsizetype next = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        const Query &query = kQueries[next++ % std::size(kQueries)];
        QElapsedTimer timer;
        timer.start();
        const QList<SearchHit> hits = search.Search(QLatin1String(query.text), query.inUrl);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        found += hits.size();
        benchmark::DoNotOptimize(hits.size());
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[times.size() * 95 / 100];
    state.counters["max_ms"] = times.back();
    state.counters["hits_per_search"] = double(found) / double(times.size());
}
BENCHMARK(BM_HistorySearch100k)->Iterations(600)->Unit(benchmark::kMillisecond);

// A search that matches every entry: the worst case of listing and ordering.
void BM_HistorySearchEverything100k(benchmark::State &state) {
    HistorySearch search(filledStore());
    search.Search(QStringLiteral("warm"), false);
    for (auto _ : state) benchmark::DoNotOptimize(search.Search(QStringLiteral("https"), true).size());
}
BENCHMARK(BM_HistorySearchEverything100k)->Iterations(20)->Unit(benchmark::kMillisecond);

// The first search: the store read into memory.
void BM_HistorySearchFirst100k(benchmark::State &state) {
    HistoryStore &store = filledStore();
    for (auto _ : state) {
        HistorySearch search(store);
        benchmark::DoNotOptimize(search.Search(QStringLiteral("weather"), false).size());
    }
}
BENCHMARK(BM_HistorySearchFirst100k)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace ondrel::bench

ONDREL_BENCHMARK_MAIN()
