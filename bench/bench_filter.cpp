// The content-filter match that every request of every page goes through: with the default
// list and with a generated list of 50,000 advertising patterns, over a mix of request URLs.
// One URL per iteration, so the reported time is the time per URL.

#include "BenchMain.h"
#include "FilterWorkload.h"

#include "platform/RegistryHive.h"
#include "settings/DefaultLists.h"
#include "settings/FilterPatternIndex.h"
#include "settings/TkrSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace ondrel::bench {

namespace {

constexpr int kLargeListSize = 50000;
constexpr int kUrlCount = 4096;

TkrSettings::Environment englishEnvironment() {
    TkrSettings::Environment environment;
    environment.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return environment;
}

// A settings object on a hive file of its own, its filter list loaded, and the URLs to match.
struct FilterSetup {
    QTemporaryDir folder;
    std::unique_ptr<RegistryHive> hive;
    std::unique_ptr<TkrSettings> settings;
    QStringList urls;

    explicit FilterSetup(const QStringList &largeList) {
        hive = std::make_unique<RegistryHive>(QDir(folder.path()).filePath(QStringLiteral("registry.sqlite")));
        settings = std::make_unique<TkrSettings>(*hive, QString::fromLatin1(TkrSettings::kProgramKey), englishEnvironment());
        if (!largeList.isEmpty()) settings->SaveFilterPatterns(largeList);
        settings->LoadFilterList();
        urls = generateRequestUrls(largeList.isEmpty() ? DefaultLists::filterPatterns() : largeList, kUrlCount, 7);
    }
};

const QStringList &largeList() {
    static const QStringList list = generateAdPatterns(kLargeListSize, 42);
    return list;
}

FilterSetup &defaultSetup() {
    static FilterSetup setup{QStringList()};
    return setup;
}

FilterSetup &largeSetup() {
    static FilterSetup setup{largeList()};
    return setup;
}

void reportShare(benchmark::State &state, const FilterSetup &setup) {
    int blocked = 0;
    for (const QString &url : setup.urls) blocked += setup.settings->FindMatchingFilterPattern(url) ? 1 : 0;
    state.counters["blocked_share"] = double(blocked) / double(setup.urls.size());
    state.counters["patterns"] = double(setup.settings->FilterPatterns().size());
    state.SetItemsProcessed(state.iterations());
}

void runIndexed(benchmark::State &state, FilterSetup &setup) {
    QString pattern;
    qsizetype next = 0;
    for (auto _ : state) {
        const bool blocked = setup.settings->FindMatchingFilterPattern(setup.urls.at(next), &pattern);
        benchmark::DoNotOptimize(blocked);
        if (++next == setup.urls.size()) next = 0;
    }
    reportShare(state, setup);
}

void runScan(benchmark::State &state, FilterSetup &setup) {
    const QStringList patterns = setup.settings->FilterPatterns();
    qsizetype next = 0;
    for (auto _ : state) {
        const ContentFilterMatcher::Result result = ContentFilterMatcher::matchByScan(patterns, setup.urls.at(next));
        benchmark::DoNotOptimize(result.blocked);
        if (++next == setup.urls.size()) next = 0;
    }
    reportShare(state, setup);
}

void BM_FilterMatch_DefaultList(benchmark::State &state) { runIndexed(state, defaultSetup()); }
void BM_FilterMatch_DefaultList_PlainScan(benchmark::State &state) { runScan(state, defaultSetup()); }
void BM_FilterMatch_50k(benchmark::State &state) { runIndexed(state, largeSetup()); }
void BM_FilterMatch_50k_PlainScan(benchmark::State &state) { runScan(state, largeSetup()); }

// Building the index for the sorted 50,000-pattern list.
void BM_FilterIndexBuild_50k(benchmark::State &state) {
    const QStringList sorted = ContentFilterMatcher::sortedUnique(largeList());
    for (auto _ : state) {
        ContentFilterMatcher matcher;
        matcher.setPatterns(sorted);
        benchmark::DoNotOptimize(matcher.patterns().size());
    }
    state.counters["patterns"] = double(sorted.size());
}

// Loading the 50,000-pattern list from the hive: read, sort and index.
void BM_FilterListLoad_50k(benchmark::State &state) {
    FilterSetup &setup = largeSetup();
    for (auto _ : state) setup.settings->LoadFilterList();
    state.counters["patterns"] = double(setup.settings->FilterPatterns().size());
}

}  // namespace

BENCHMARK(BM_FilterMatch_DefaultList);
BENCHMARK(BM_FilterMatch_DefaultList_PlainScan);
BENCHMARK(BM_FilterMatch_50k);
BENCHMARK(BM_FilterMatch_50k_PlainScan);
BENCHMARK(BM_FilterIndexBuild_50k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterListLoad_50k)->Unit(benchmark::kMillisecond);

}  // namespace ondrel::bench

ONDREL_BENCHMARK_MAIN()
