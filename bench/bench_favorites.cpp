// Favorites at the size of a long-kept collection: reading an order value of 1,000 records,
// applying it to a level of 1,000 entries (menu and tree rules), and building the menu of a
// folder of 1,000 shortcuts in the user's order, as a person opening the Favorites menu waits
// for it.

#include "favorites/MenuOrder.h"
#include "favorites/ShellFolder.h"
#include "favorites/ShellMenu.h"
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

QString entryName(int i) { return QStringLiteral("Favorite page number %1 of the collection.url").arg(i); }

// Records of every entry in a shuffled order.
QList<TSaveOrderItem> shuffledRecords() {
    QList<int> places;
    for (int i = 0; i < kEntries; ++i) places << i;
    std::mt19937 random(7);
    std::shuffle(places.begin(), places.end(), random);
    QList<TSaveOrderItem> records;
    for (int i = 0; i < kEntries; ++i) records.append({places[i], false, entryName(i), entryName(i)});
    return records;
}

QList<OrderEntry> level() {
    QList<OrderEntry> entries;
    for (int i = 0; i < kEntries; ++i) entries.append({entryName(i), entryName(i), false});
    return entries;
}

void BM_ParseOrderValue(benchmark::State &state) {
    const QByteArray value = MenuOrder::Build(shuffledRecords());
    for (auto _ : state) benchmark::DoNotOptimize(MenuOrder::Parse(value));
    state.counters["bytes"] = double(value.size());
}
BENCHMARK(BM_ParseOrderValue)->Unit(benchmark::kMillisecond);

void BM_ApplyOrderToMenuLevel(benchmark::State &state) {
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
    for (int i = 0; i < kEntries; ++i)
        Shortcut::Write(dir.filePath(entryName(i)), QStringLiteral("https://site%1.example/page").arg(i));
    RegistryHive hive(dir.filePath(QStringLiteral("hive.sqlite")));
    const QString key = MenuOrder::FavoritesMenuKey();
    hive.writeBinary(key, QStringLiteral("Order"), MenuOrder::Build(shuffledRecords()));
    QMenu popup;
    TCustomShellMenu menu(&popup, std::make_shared<FolderSource>(dir.path()));
    menu.SetOrder(&hive, key);
    for (auto _ : state) {
        menu.Build();
        benchmark::DoNotOptimize(popup.actions().size());
    }
    state.counters["entries"] = double(popup.actions().size());
}
BENCHMARK(BM_BuildFavoritesMenu)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace ondrel::bench

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
