// The content filter's decision with the whole current EasyList and EasyPrivacy imported (and
// the default pattern list of the user), over a mix of page and sub-resource addresses: the
// time per request as Google Benchmark's mean, and the median and 99th percentile of the time
// each address takes (measured per address, 64 decisions at a time). Also the time to convert
// and index both lists, which happens on a worker thread when a list changes, and the time to
// read them back from the cache file at start.
//
// The lists come from Debian's webext-ublock-origin-chromium (a test dependency).

#include "BenchMain.h"
#include "FilterWorkload.h"

#include "filter/AdblockList.h"
#include "filter/CompiledFilter.h"
#include "filter/FilterListCache.h"
#include "filter/ContentFilter.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <memory>

namespace ondrel::bench {

namespace {

constexpr int kUrlCount = 8192;
const char *const kFolder = "/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/";

QString readList(const char *name) {
    QFile file(QLatin1String(kFolder) + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_filter_lists: cannot read %s%s (install webext-ublock-origin-chromium)\n", kFolder, name);
        std::exit(1);
    }
    return QString::fromUtf8(file.readAll());
}

const QList<AdblockList> &lists() {
    static const QList<AdblockList> parsed = {AdblockList::parse(readList("easylist.txt")),
                                              AdblockList::parse(readList("easyprivacy.txt"))};
    return parsed;
}

struct Request {
    QString url;
    QString pageHost;
    ResourceKind kind;
};

struct Setup {
    QTemporaryDir folder;
    std::unique_ptr<RegistryHive> hive;
    std::unique_ptr<TkrSettings> settings;
    std::unique_ptr<ContentFilter> filter;
    std::vector<Request> requests;

    Setup() {
        hive = std::make_unique<RegistryHive>(QDir(folder.path()).filePath(QStringLiteral("registry.sqlite")));
        TkrSettings::Environment environment;
        environment.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        settings = std::make_unique<TkrSettings>(*hive, QString::fromLatin1(TkrSettings::kProgramKey), environment);
        settings->LoadFilterList();
        filter = std::make_unique<ContentFilter>(*settings);
        filter->setLists(CompiledFilterLists::compile(lists()));
        QStringList adPatterns;
        for (const AdblockList &list : lists())
            for (const QString &pattern : list.patterns)
                if (!pattern.startsWith(QLatin1Char('$'))) adPatterns << pattern;
        const QStringList urls = generateRequestUrls(adPatterns, kUrlCount, 11);
        // Each address is asked for by a page of one of a few sites, as its kind of resource.
        const ResourceKind kinds[] = {ResourceKind::Script,         ResourceKind::Image,       ResourceKind::Stylesheet,
                                      ResourceKind::XmlHttpRequest, ResourceKind::Subdocument, ResourceKind::Image};
        const QString pages[] = {QStringLiteral("www.dailynews.com"), QStringLiteral("shop.example.co.uk"),
                                 QStringLiteral("video.site.net")};
        for (qsizetype i = 0; i < urls.size(); ++i) requests.push_back({urls.at(i), pages[i % 3], kinds[i % 6]});
    }
};

Setup &setup() {
    static Setup instance;
    return instance;
}

void BM_FilterDecision_EasyListAndEasyPrivacy(benchmark::State &state) {
    Setup &s = setup();
    std::size_t next = 0;
    for (auto _ : state) {
        const Request &r = s.requests[next];
        benchmark::DoNotOptimize(s.filter->decide(r.url, r.pageHost, r.kind).verdict);
        if (++next == s.requests.size()) next = 0;
    }
    int blocked = 0;
    for (const Request &r : s.requests)
        blocked += s.filter->decide(r.url, r.pageHost, r.kind).verdict == ContentFilter::Verdict::Blocked;
    state.counters["blocked_share"] = double(blocked) / double(s.requests.size());
    state.SetItemsProcessed(state.iterations());
}

// This thread's processor time in nanoseconds: time the thread spent waiting for a processor
// (on a loaded machine) does not count.
double threadNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// The distribution over addresses: each address decided 64 times in a row, timed together by
// the thread's processor time.
void BM_FilterDecision_Percentiles(benchmark::State &state) {
    Setup &s = setup();
    constexpr int kRepeats = 64;
    std::vector<double> perRequest;
    for (auto _ : state) {
        perRequest.clear();
        for (const Request &r : s.requests) {
            const double start = threadNanoseconds();
            for (int i = 0; i < kRepeats; ++i) benchmark::DoNotOptimize(s.filter->decide(r.url, r.pageHost, r.kind).verdict);
            perRequest.push_back((threadNanoseconds() - start) / kRepeats);
        }
    }
    std::sort(perRequest.begin(), perRequest.end());
    state.counters["median_ns"] = perRequest[perRequest.size() / 2];
    state.counters["p99_ns"] = perRequest[perRequest.size() * 99 / 100];
    state.counters["max_ns"] = perRequest.back();
    state.counters["addresses"] = double(perRequest.size());
}

// Converting both lists' texts and indexing them (done on a worker thread at start).
void BM_ListsConvertAndIndex(benchmark::State &state) {
    const QString easyList = readList("easylist.txt");
    const QString easyPrivacy = readList("easyprivacy.txt");
    for (auto _ : state) {
        const auto compiled = CompiledFilterLists::compile({AdblockList::parse(easyList), AdblockList::parse(easyPrivacy)});
        benchmark::DoNotOptimize(compiled->patternCount());
    }
    const auto compiled = CompiledFilterLists::compile(lists());
    state.counters["patterns"] = double(compiled->patternCount());
    state.counters["checked_rules"] = double(compiled->checkedCount());
    state.counters["hiding_script_kb"] = double(compiled->hidingScript().size()) * 2 / 1024;
}

// Reading both lists back from the cache file the conversion keeps (as every start does, before
// the first page): the file read, its checksum and the lists rebuilt, from a warm file cache.
void BM_ListsFromCache(benchmark::State &state) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("compiled.cache"));
    const QByteArray stamp("easylist+easyprivacy");
    const auto compiled = CompiledFilterLists::compile(lists());
    if (!FilterListCache::Write(path, stamp, *compiled)) {
        state.SkipWithError("the cache could not be written");
        return;
    }
    for (auto _ : state) {
        const auto read = FilterListCache::Read(path, stamp);
        if (!read) state.SkipWithError("the cache was not read back");
        benchmark::DoNotOptimize(read.get());
    }
    state.counters["cache_mb"] = double(QFileInfo(path).size()) / (1024 * 1024);
}

}  // namespace

BENCHMARK(BM_FilterDecision_EasyListAndEasyPrivacy);
BENCHMARK(BM_FilterDecision_Percentiles)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListsConvertAndIndex)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListsFromCache)->Unit(benchmark::kMillisecond);

}  // namespace ondrel::bench

ONDREL_BENCHMARK_MAIN()
