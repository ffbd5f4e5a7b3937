// The engine alone on a 10-minute 44.1 kHz stereo sound: the processing part
// of the save road, without file I/O or the window.
#include "engine/AntiAliasFilter.h"
#include "engine/Resampler.h"
#include "engine/SoundProcess.h"
#include "platform/Currency.h"
#include "shared/Module1.h"
#include "support/FakeMainWindow.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int kFrames = 44100 * 600;

void loadMusic() {
    if (Module1.x) return;
    Module1.sourcelen = 2 * kFrames;
    Module1.x = platform::NewSampleBuffer(static_cast<std::size_t>(Module1.sourcelen) * 4);
    for (int i = 0; i < kFrames; ++i) {
        const double t = i / 44100.0;
        const float v = static_cast<float>(0.3 * std::sin(2 * M_PI * 220 * t) * (0.6 + 0.4 * std::sin(2 * M_PI * 4 * t)) +
                                           0.2 * std::sin(2 * M_PI * 331 * t));
        Module1.x->SetSingleValue(static_cast<std::size_t>(8 * i), v);
        Module1.x->SetSingleValue(static_cast<std::size_t>(8 * i + 4), -v);
    }
    Module1.wave2.NumChannels = 2;
    Module1.wave2.SampleRate = 44100;
    Module1.wave2.BitsPerSample = 16;
    Module1.sourcepeak = 0.5f;
    Module1.filenumber = 1;
    Module1.f = std::make_shared<platform::FileRef>("/tmp/music.wav");
}

void BM_Process(benchmark::State& state) {
    FakeMainWindow window;
    loadMusic();
    const int factor = static_cast<int>(state.range(0));
    const int semitones = static_cast<int>(state.range(1));
    window.ShowParameters(QString::number(factor) + "%", "1000", QString::number(semitones), state.range(2) == 1);
    Module1.previewing = true;
    for (auto _ : state) {
        Module1.y.reset();
        Sound_Process(platform::Currency::FromInt(factor), 1000, semitones);
        benchmark::DoNotOptimize(Module1.y);
    }
    state.SetLabel(state.range(2) == 1 ? "REVISED" : "CLASSIC");
}
BENCHMARK(BM_Process)
    ->ArgsProduct({{150}, {0}, {1, 0}})
    ->Args({100, 5, 1})->Args({100, 5, 0})
    ->Args({150, 5, 1})->Args({150, 5, 0})
    ->Unit(benchmark::kMillisecond)->Iterations(2);

// The stretched sound of a +5 semitone run at 100 %, 1.335 times the
// source's length with its two spare frames, already in memory.
void stretchedMusic() {
    loadMusic();
    const auto frames = static_cast<std::int32_t>(kFrames * 1.335);
    Module1.destlen = 2 * frames;
    Module1.y = platform::NewSampleBuffer(static_cast<std::size_t>(Module1.destlen + 4) * 4);
    float* y = Module1.y->Singles(0, static_cast<std::size_t>(Module1.destlen));
    for (std::int32_t i = 0; i < Module1.destlen; ++i) y[i] = 0.4f * std::sin(0.001f * static_cast<float>(i));
}

// A preview run's state at the start of a stage, outside the timing.
void prepareStage(benchmark::State& state) {
    state.PauseTiming();
    stretchedMusic();
    Module1.previewing = true;
    Module1.interval = 50000;
    Module1.progbarstep = 25.0;
    Module1.progbar = 0.0;
    state.ResumeTiming();
}

// The filter stage alone, in place over the stretched sound.
void BM_Filter(benchmark::State& state) {
    FakeMainWindow window;
    for (auto _ : state) {
        prepareStage(state);
        engine::Stage_Filter(engine::DesignAntiAliasFilter(5, 44100));
    }
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->Iterations(3);

// The resampling stage alone, from the stretched sound back to the source's
// length; its output buffer is fresh memory, as in a run.
void BM_Resample(benchmark::State& state) {
    FakeMainWindow window;
    for (auto _ : state) {
        prepareStage(state);
        float peak = 0.0f;
        engine::Stage_Resample(platform::Currency::FromInt(0), peak);
        benchmark::DoNotOptimize(peak);
    }
}
BENCHMARK(BM_Resample)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
