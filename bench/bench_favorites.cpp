// Favorites at the size of a long-kept collection: reading an order value of 1,000 records,
// applying it to a level of 1,000 entries (menu and tree rules), and building the menu of a
// folder of 1,000 shortcuts in the user's order, as a person opening the Favorites menu waits
// for it.

#include "favorites/MenuOrder.h"
#include "favorites/ShellFolder.h"
#include "favorites/ShellMenu.h"
#include "favorites/ShellSource.h"
#include "history/HistoryStore.h"
#include "platform/RegistryHive.h"

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace ondrel::bench {

namespace {

constexpr int kEntries = 1000;

// The same name serves as the shortcut's file name and as both name fields of its order record and
// level entry.
QString entryName(int i) { return QStringLiteral("Favorite page number %1 of the collection.url").arg(i); }

// Records of every entry in a shuffled order.
QList<TSaveOrderItem> shuffledRecords() {
    QList<int> places;
    for (int i = 0; i < kEntries; ++i) places << i;
    std::mt19937 random(7);
    // A fixed seed, so every run applies the same permutation.
    std::shuffle(places.begin(), places.end(), random);
    QList<TSaveOrderItem> records;
    // Record i takes places[i], a permutation of 0 to 999, as its first value, so no two records
    // share it.
    for (int i = 0; i < kEntries; ++i) records.append({places[i], false, entryName(i), entryName(i)});
    return records;
}

// The level lists the entries in index order, unlike the shuffled records, so applying the order
// has to move entries.
QList<OrderEntry> level() {
    QList<OrderEntry> entries;
    for (int i = 0; i < kEntries; ++i) entries.append({entryName(i), entryName(i), false});
    return entries;
}

void BM_ParseOrderValue(benchmark::State &state) {
    // The value is built once outside the loop. Only Parse is timed.
    const QByteArray value = MenuOrder::Build(shuffledRecords());
    for (auto _ : state) benchmark::DoNotOptimize(MenuOrder::Parse(value));
    state.counters["bytes"] = double(value.size());
}
BENCHMARK(BM_ParseOrderValue)->Unit(benchmark::kMillisecond);

void BM_ApplyOrderToMenuLevel(benchmark::State &state) {
    // Building and parsing happen before timing. The loop measures only applying the order with
    // the menu rules.
    const QList<TMenuOrderItem> order = MenuOrder::Parse(MenuOrder::Build(shuffledRecords()));
    const QList<OrderEntry> entries = level();
    for (auto _ : state) benchmark::DoNotOptimize(ApplyOrderToMenuLevel(entries, order));
}
BENCHMARK(BM_ApplyOrderToMenuLevel)->Unit(benchmark::kMillisecond);

void BM_ApplyOrderToTreeLevel(benchmark::State &state) {
    const QList<TMenuOrderItem> order = MenuOrder::Parse(MenuOrder::Build(shuffledRecords()));
    const QList<OrderEntry> entries = level();
    for (auto _ : state) benchmark::DoNotOptimize(ApplyOrderToTreeLevel(entries, order));
}
BENCHMARK(BM_ApplyOrderToTreeLevel)->Unit(benchmark::kMillisecond);

void BM_BuildFavoritesMenu(benchmark::State &state) {
    QTemporaryDir dir;
    // 1000 shortcut files in the temporary folder become the menu's entries.
    for (int i = 0; i < kEntries; ++i)
        Shortcut::Write(dir.filePath(entryName(i)), QStringLiteral("https://site%1.example/page").arg(i));
    RegistryHive hive(dir.filePath(QStringLiteral("hive.sqlite")));
    const QString key = MenuOrder::FavoritesMenuKey();
    // The order is written under the menu's key before SetOrder, so every Build reads the shuffled
    // order.
    hive.writeBinary(key, QStringLiteral("Order"), MenuOrder::Build(shuffledRecords()));
    QMenu popup;
    TCustomShellMenu menu(&popup, std::make_shared<FolderSource>(dir.path()));
    menu.SetOrder(&hive, key);
    for (auto _ : state) {
        // Each iteration rebuilds the same popup from the folder and the stored order.
        menu.Build();
        benchmark::DoNotOptimize(popup.actions().size());
    }
    // Counts the actions left by the last Build, which include the shortcuts and any items the
    // menu adds itself.
    state.counters["entries"] = double(popup.actions().size());
}
BENCHMARK(BM_BuildFavoritesMenu)->Unit(benchmark::kMillisecond);

// The History menu's first level and one day's sites over 20,000 addresses visited in 60 days.
void BM_HistoryLevels(benchmark::State &state) {
    HistoryStore store{QString()};
    constexpr qint64 kDay = 24 * 3600 * 1000LL;
    const qint64 now = 1700000000000LL;
    std::mt19937 random(11);
    // 20,000 visits spread over 400 sites, at random times in the 60 days before now. The index i
    // keeps every address distinct.
    for (int i = 0; i < 20000; ++i)
        store.RecordVisit(QStringLiteral("https://site%1.example/page%2").arg(random() % 400).arg(i),
                          QStringLiteral("Page %1").arg(i), now - qint64(random() % (60 * kDay)));
    HistorySource source(store, now);
    for (auto _ : state) {
        // The root's children are the periods. The loop then opens the first one, timing both
        // levels.
        const QList<ShellNode> periods = source.Children(source.RootId());
        benchmark::DoNotOptimize(source.Children(periods.first().id).size());
    }
}
BENCHMARK(BM_HistoryLevels)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace ondrel::bench

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Set before QApplication is constructed, because the platform is chosen then. This replaces
    // any platform already set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
