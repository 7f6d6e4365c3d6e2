// A setting read and a setting write through the settings object on a real hive file. Every
// write is a durable SQLite commit, so the write time is dominated by the disk's sync.

#include "BenchMain.h"
#include "platform/RegistryHive.h"
#include "settings/TkrSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace ondrel::bench {

namespace {

struct SettingsSetup {
    QTemporaryDir folder;
    std::unique_ptr<RegistryHive> hive;
    std::unique_ptr<TkrSettings> settings;

    SettingsSetup() {
        hive = std::make_unique<RegistryHive>(QDir(folder.path()).filePath(QStringLiteral("registry.sqlite")));
        TkrSettings::Environment environment;
        environment.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        settings = std::make_unique<TkrSettings>(*hive, QString::fromLatin1(TkrSettings::kProgramKey), environment);
        settings->SetSlideShowInterval(3000);
        settings->SetDomain_Ctrl(QStringLiteral("http://www.%s.example"));
    }
};

SettingsSetup &setup() {
    static SettingsSetup instance;
    return instance;
}

// An on-demand getter: every call reads the hive.
void BM_SettingRead_Int(benchmark::State &state) {
    TkrSettings &settings = *setup().settings;
    for (auto _ : state) benchmark::DoNotOptimize(settings.SlideShowInterval());
    state.SetItemsProcessed(state.iterations());
}

void BM_SettingRead_String(benchmark::State &state) {
    TkrSettings &settings = *setup().settings;
    for (auto _ : state) benchmark::DoNotOptimize(settings.Domain_Ctrl());
    state.SetItemsProcessed(state.iterations());
}

// An on-demand setter: every call is one durable commit.
void BM_SettingWrite_Int(benchmark::State &state) {
    TkrSettings &settings = *setup().settings;
    int value = 1000;
    for (auto _ : state) settings.SetSlideShowInterval(++value);
    state.SetItemsProcessed(state.iterations());
}

void BM_SettingWrite_String(benchmark::State &state) {
    TkrSettings &settings = *setup().settings;
    int value = 0;
    for (auto _ : state) settings.SetDomain_Ctrl(QStringLiteral("http://www.%s.example/") + QString::number(++value));
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_SettingRead_Int);
BENCHMARK(BM_SettingRead_String);
BENCHMARK(BM_SettingWrite_Int)->UseRealTime();
BENCHMARK(BM_SettingWrite_String)->UseRealTime();

}  // namespace ondrel::bench

ONDREL_BENCHMARK_MAIN()
