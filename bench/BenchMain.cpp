// The main of every benchmark program: the application object and the
// shared state the program's code expects, then Google Benchmark.
#include "shared/Module1.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    Module1_CreateArrays();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Module1_Release();
    return 0;
}
