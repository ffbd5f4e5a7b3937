// Loading and writing a 10-minute 44.1 kHz stereo sound in several formats,
// and the whole save road (load, process, write) on the 16-bit WAV.
#include "audiofile/SoundFile.h"
#include "engine/SoundProcess.h"
#include "platform/Currency.h"
#include "platform/FileRef.h"
#include "shared/Module1.h"
#include "support/FakeMainWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/SoxFiles.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <map>

namespace {

constexpr double kSeconds = 600.0;

struct Format {
    const char* file;
    QStringList soxArgs;
};

const std::map<int, Format>& formats() {
    static const std::map<int, Format> table{
        {0, {"wav16.wav", {"-b", "16"}}},
        {1, {"wav24.wav", {"-b", "24"}}},
        {2, {"wavfloat.wav", {"-b", "32", "-e", "floating-point"}}},
        {3, {"aiff16.aiff", {"-b", "16"}}},
        {4, {"aiff24.aiff", {"-b", "24"}}},
        {5, {"wav8.wav", {"-b", "8"}}},
        {6, {"wav32.wav", {"-b", "32", "-e", "signed-integer"}}},
    };
    return table;
}

// The sources, made by sox once per run of the benchmark program.
QString sourcePath(int format) {
    static TempDir dir;
    static std::map<int, QString> made;
    auto found = made.find(format);
    if (found != made.end()) return found->second;
    const Format& f = formats().at(format);
    const QString path = dir.Path(f.file);
    if (!MakeWithSox(path, f.soxArgs, 44100, 2, kSeconds)) qFatal("sox could not make %s", f.file);
    made[format] = path;
    return path;
}

TempDir& outputDir() {
    static TempDir dir;
    return dir;
}

bool load(int format) {
    Module1.x.reset();
    Module1.y.reset();
    Module1.f = std::make_shared<platform::FileRef>(sourcePath(format).toStdString());
    return SoundFile_Read();
}

void BM_Load(benchmark::State& state) {
    FakeMainWindow window;
    const int format = static_cast<int>(state.range(0));
    sourcePath(format);
    for (auto _ : state) {
        if (!load(format)) state.SkipWithError("load failed");
    }
    state.SetLabel(formats().at(format).file);
}
BENCHMARK(BM_Load)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Write(benchmark::State& state) {
    FakeMainWindow window;
    InstalledScriptedDialogs dialogs;
    const int format = static_cast<int>(state.range(0));
    if (!load(format)) state.SkipWithError("load failed");
    Module1.y = Module1.x;
    Module1.destlen = Module1.sourcelen;
    Module1.normalize = 0.9f;
    Module1.interval = 50000;
    Module1.progbarstep = 100.0;
    const std::string out = outputDir().Path(formats().at(format).file).toStdString();
    for (auto _ : state) {
        Module1.progbar = 0.0;
        Module1.ff = std::make_shared<platform::FileRef>(out);
        SoundFile_Write();
    }
    state.SetLabel(formats().at(format).file);
}
BENCHMARK(BM_Write)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(3);

// Load, process and write, as the save command does after its dialog.
void BM_SaveRoad(benchmark::State& state) {
    FakeMainWindow window;
    InstalledScriptedDialogs dialogs;
    const int factor = static_cast<int>(state.range(0));
    const int semitones = static_cast<int>(state.range(1));
    window.ShowParameters(QString::number(factor) + "%", "1000", QString::number(semitones), state.range(2) == 1);
    sourcePath(0);
    const std::string out = outputDir().Path("road.wav").toStdString();
    for (auto _ : state) {
        if (!load(0)) state.SkipWithError("load failed");
        Module1.filenumber = static_cast<std::int16_t>(Module1.filenumber + 1);
        Module1.previewing = false;
        Module1.ff = std::make_shared<platform::FileRef>(out);
        Sound_Process(platform::Currency::FromInt(factor), 1000, semitones);
    }
    state.SetLabel(state.range(2) == 1 ? "REVISED" : "CLASSIC");
}
BENCHMARK(BM_SaveRoad)
    ->Args({150, 0, 1})->Args({150, 0, 0})
    ->Args({100, 5, 1})->Args({100, 5, 0})
    ->Args({150, 5, 1})->Args({150, 5, 0})
    ->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
