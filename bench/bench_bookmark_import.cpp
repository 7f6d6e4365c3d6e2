// Importing a Netscape bookmark file into the favorites folder, as a person does once with a
// collection kept for years: 20,000 entries that all carry one title (every name must be
// numbered), and 100,000 distinct entries in 100 folders.

#include "favorites/BookmarkImport.h"
#include "platform/RegistryHive.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace ondrel::bench {

namespace {

// Writes a Netscape bookmark file in memory. Each folder holds entries / folders links, so any
// remainder is dropped: 100000 / 100 gives 1000 per folder. With one folder, the links sit at the
// top level with no folder heading.
QByteArray netscapeFile(int entries, int folders, bool oneTitle) {
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>Bookmarks</TITLE>\n<DL><p>\n";
    const int perFolder = entries / folders;
    for (int f = 0; f < folders; ++f) {
        if (folders > 1) html += "<DT><H3>Folder " + QByteArray::number(f) + "</H3>\n<DL><p>\n";
        for (int i = 0; i < perFolder; ++i) {
            const int n = f * perFolder + i;
            html += "<DT><A HREF=\"https://site" + QByteArray::number(n) + ".example/page\">" +
                    (oneTitle ? QByteArray("Home") : "A page of the collection, number " + QByteArray::number(n)) + "</A>\n";
        }
        if (folders > 1) html += "</DL><p>\n";
    }
    return html + "</DL><p>\n";
}

void importFile(benchmark::State &state, int entries, int folders, bool oneTitle) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bookmarks.html"));
    QFile out(file);
    // A failed open or write skips the benchmark instead of timing the import of a partial file.
    if (!out.open(QIODevice::WriteOnly) || out.write(netscapeFile(entries, folders, oneTitle)) < 0) {
        state.SkipWithError("the bookmark file could not be written");
        return;
    }
    out.close();
    int round = 0;
    for (auto _ : state) {
        // Timing is paused while each round gets its own favorites folder and hive, so no import
        // meets the results of an earlier one.
        state.PauseTiming();
        const QString favorites = dir.filePath(QStringLiteral("favorites%1").arg(round++));
        // round was already incremented on the line above, so round 0 pairs "favorites0" with
        // "hive1.sqlite". Both names are still unique for each round.
        RegistryHive hive(dir.filePath(QStringLiteral("hive%1.sqlite").arg(round)));
        state.ResumeTiming();
        const ImportResult result = Bookmarks::Import({BookmarkSource::Html, QStringLiteral("bench"), file}, favorites, &hive);
        // The imported count must equal entries. Otherwise the figure would time a partial import.
        if (result.bookmarks != entries) state.SkipWithError("not every bookmark was imported");
        benchmark::DoNotOptimize(result.bookmarks);
    }
    state.counters["entries"] = entries;
}

void BM_ImportOneTitle20000(benchmark::State &state) { importFile(state, 20000, 1, true); }
// One iteration, reported in seconds, since one import of this size is the whole measurement.
BENCHMARK(BM_ImportOneTitle20000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ImportDistinct100000(benchmark::State &state) { importFile(state, 100000, 100, false); }
BENCHMARK(BM_ImportDistinct100000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

}  // namespace ondrel::bench

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Google Benchmark has already removed its own flags, so the Qt application sees only the
    // arguments that remain.
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
