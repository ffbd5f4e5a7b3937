// Cost of the cooperative Yield() as the sample loops call it: once per
// sample, almost always without switching.
#include "platform/CooperativeThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

// Outside a worker: the decrement-and-branch, plus a clock read every 1024 calls.
void BM_YieldOutsideWorker(benchmark::State& state) {
    for (auto _ : state) {
        platform::Yield();
    }
}
BENCHMARK(BM_YieldOutsideWorker);

// Inside a worker, with real switches to the event loop once per time slice:
// the per-call cost of a sample loop that yields once per sample.
void BM_YieldInsideWorker(benchmark::State& state) {
    for (auto _ : state) {
        const long long calls = 50'000'000;
        platform::CooperativeThread thread;
        volatile float sink = 0;
        thread.SetBody([&] {
            for (long long i = 0; i < calls; ++i) {
                sink = sink + 1.0f;
                platform::Yield();
            }
        });
        QElapsedTimer clock;
        clock.start();
        thread.Run();
        while (thread.IsRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        state.counters["ns_per_call"] = static_cast<double>(clock.nsecsElapsed()) / calls;
    }
}
BENCHMARK(BM_YieldInsideWorker)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The same loop without yields, for comparison.
void BM_LoopWithoutYield(benchmark::State& state) {
    for (auto _ : state) {
        const long long calls = 50'000'000;
        volatile float sink = 0;
        QElapsedTimer clock;
        clock.start();
        for (long long i = 0; i < calls; ++i) sink = sink + 1.0f;
        state.counters["ns_per_call"] = static_cast<double>(clock.nsecsElapsed()) / calls;
    }
}
BENCHMARK(BM_LoopWithoutYield)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
