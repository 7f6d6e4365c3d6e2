#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// main() of a benchmark program: Google Benchmark's flags, with a Qt application object of the
// given class alive.
#define ONDREL_BENCHMARK_MAIN_WITH(Application)                           \
    int main(int argc, char **argv) {                                     \
        benchmark::Initialize(&argc, argv);                               \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
        Application app(argc, argv);                                      \
        benchmark::RunSpecifiedBenchmarks();                              \
        benchmark::Shutdown();                                            \
        return 0;                                                         \
    }

#define ONDREL_BENCHMARK_MAIN() ONDREL_BENCHMARK_MAIN_WITH(QCoreApplication)

// For benchmarks of widgets (include <QApplication>): drawn offscreen unless a platform is chosen.
#define ONDREL_WIDGETS_BENCHMARK_MAIN()                                                              \
    static const bool kOffscreenByDefault = [] {                                                     \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
        return true;                                                                                 \
    }();                                                                                             \
    ONDREL_BENCHMARK_MAIN_WITH(QApplication)
