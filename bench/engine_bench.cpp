// The engine alone on a 10-minute 44.1 kHz stereo sound: the processing part
// of the save road, without file I/O or the window.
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
    window.option_Revised.value = state.range(2) == 1;
    window.editField1.text = QString::number(factor) + "%";
    window.editField2.text = "1000";
    window.editField3.text = QString::number(semitones);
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    Module1_CreateArrays();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Module1_Release();
    return 0;
}
