#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// main() of a benchmark program: Google Benchmark's flags, with a Qt application object alive.
#define ONDREL_BENCHMARK_MAIN()                                               \
    int main(int argc, char **argv) {                                         \
        benchmark::Initialize(&argc, argv);                                   \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;    \
        QCoreApplication app(argc, argv);                                     \
        benchmark::RunSpecifiedBenchmarks();                                  \
        benchmark::Shutdown();                                                \
        return 0;                                                             \
    }
