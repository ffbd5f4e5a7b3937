#include "engine/SoundProcess.h"

#include "audiofile/SoundFile.h"
#include "engine/AntiAliasFilter.h"
#include "engine/CrossfadeStretch.h"
#include "engine/Resampler.h"
#include "engine/StretchParameters.h"
#include "platform/FrameworkError.h"
#include "platform/NumberText.h"
#include "shared/MainWindow.h"
#include "shared/Math.h"
#include "shared/Module1.h"

namespace {

QString algorithmLetter() { return IIF<QString>(MainWindow().Option_Revised().Value(), "R", "C"); }

// The time-factor text as the cache keeps it: without its first "%".
QString stretchText() {
    QString text = MainWindow().EditField1().Text();
    const qsizetype percent = text.indexOf('%');
    if (percent >= 0) text.remove(percent, 1);
    return text;
}

// The transposition text as a plain number: "+5" is kept as "5".
QString transposeText() { return platform::NumberToText(platform::TextToNumber(MainWindow().EditField3().Text())); }

QString sourceName() {
    if (!Module1.f) throw platform::FrameworkError(platform::error_number::kNilObject, "Nil object");
    return Module1.f->Name();
}

// True when `y` already holds the sound that a save with the current file
// and settings asks for. Each test is made only when those before it held.
bool cacheMatches() {
    if (Module1.previewing) return false;
    // After 1000 loads the file number comes round again; the open released
    // `y`, so a matching number without a processed sound is no match.
    if (!Module1.y) return false;
    if (Module1.filenumber != platform::TextToNumber(Module1.previewfilenumber)) return false;
    if (sourceName() != Module1.previewfile) return false;
    if (algorithmLetter() != Module1.previewalgorithm) return false;
    if (stretchText() != Module1.previewstretch) return false;
    if (MainWindow().EditField2().Text() != Module1.previewcycle) return false;
    return transposeText() == Module1.previewtranspose;
}

void writeCache() {
    Module1.previewfilenumber = platform::NumberToText(Module1.filenumber);
    Module1.previewfile = sourceName();
    Module1.previewalgorithm = algorithmLetter();
    Module1.previewstretch = stretchText();
    Module1.previewcycle = MainWindow().EditField2().Text();
    Module1.previewtranspose = transposeText();
}

// The cancel exit: the run's sound is gone.
void cancelled() { Module1.y.reset(); }

}  // namespace

void Sound_Process(platform::Currency timeFactor, std::int32_t cycleLength, std::int32_t transposition) {
    Module1.processcomplete = false;
    Module1.interval = 50000;
    Module1.progbar = 0.0;

    if (cacheMatches()) {
        Module1.progbarstep = 100.0;
        SoundFile_Write();
        return;
    }

    // The pitch table ends at two octaves either way; anything beyond would
    // make an empty sound, so it is left untransposed.
    const std::int32_t n = transposition >= -24 && transposition <= 24 ? transposition : 0;

    // Stages: stretch, filter (raising), resample (transposing), write (saving).
    int stages = 3;
    if (n > 0) stages += 1;
    if (n == 0) stages -= 1;
    if (Module1.previewing) stages -= 1;
    Module1.progbarstep = 100.0 / stages;

    const bool revised = MainWindow().Option_Revised().Value();
    const engine::StretchParameters parameters = engine::Stage_Parameters(timeFactor, cycleLength, n, revised);

    float peak = 0.0f;
    if (!engine::Stage_Stretch(parameters, n, peak)) return cancelled();
    // Low-pass before resampling upward, so the removed band cannot fold down.
    if (n > 0 && !engine::Stage_Filter(engine::DesignAntiAliasFilter(n, Module1.wave2.SampleRate)))
        return cancelled();
    if (n != 0 && !engine::Stage_Resample(parameters.resampleRatio, peak)) return cancelled();

    // The gain brings the result's peak to the source's; the writer applies
    // it. A silent result keeps gain 1, also when the source was silent.
    if (peak == 0.0f) peak = Module1.sourcepeak;
    Module1.normalize = peak == 0.0f ? 1.0f : Module1.sourcepeak / peak;

    writeCache();
    Module1.processcomplete = true;

    if (Module1.previewing)
        MainWindow().Button_Preview().SetText("100%");
    else
        SoundFile_Write();
}
