#include "engine/SoundProcess.h"

#include "audiofile/SoundFile.h"
#include "engine/AntiAliasFilter.h"
#include "engine/CrossfadeStretch.h"
#include "engine/PreviewCache.h"
#include "engine/Resampler.h"
#include "engine/StretchParameters.h"
#include "platform/BackgroundThread.h"
#include "platform/FrameworkError.h"
#include "platform/NumberText.h"
#include "platform/RoutineGuard.h"
#include "shared/MainWindow.h"
#include "shared/Math.h"
#include "shared/Module1.h"
#include "shared/RoutineNames.h"

#include <memory>

namespace {

const QString kRoutine = ModuleRoutine("Sound_Process", "", "ci4i4");

// The cancel exit: the run's sound is gone.
void cancelled() { Module1.y.reset(); }

void run(platform::Currency timeFactor, std::int32_t cycleLength, std::int32_t transposition) {
    Module1.processcomplete = false;
    Module1.interval = 50000;
    Module1.progbar = 0.0;

    // A save of the sound the last preview made only writes it.
    if (!Module1.previewing && PreviewCacheHolds()) {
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

    // Raising the pitch, the filter and the resampling start at once on
    // cores of their own, each following the stage before it as it makes
    // its samples; the stages below then wait for them at their progress
    // points.
    const bool yExclusive = Module1.y.use_count() == 1;
    const auto stretched = std::make_shared<platform::Frontier>();
    engine::AntiAliasDesign design;
    std::unique_ptr<engine::FilterAhead> filter;
    std::unique_ptr<engine::ResampleAhead> resample;
    if (n > 0) {
        design = engine::DesignAntiAliasFilter(n, Module1.wave2.SampleRate);
        filter = std::make_unique<engine::FilterAhead>(design, Module1.y, Module1.destlen, Module1.wave2.NumChannels,
                                                       stretched);
        resample = engine::ResampleAhead::StartInPlace(parameters.resampleRatio, yExclusive, *filter);
    }

    float peak = 0.0f;
    if (!engine::Stage_Stretch(parameters, n, peak, stretched.get())) return cancelled();
    // Low-pass before resampling upward, so the removed band cannot fold down.
    if (n > 0 && !engine::Stage_Filter(design, filter.get())) return cancelled();
    if (n != 0 && !engine::Stage_Resample(parameters.resampleRatio, peak, resample.get())) return cancelled();

    // The gain brings the result's peak to the source's; the writer applies
    // it. A silent result keeps gain 1, also when the source was silent.
    if (peak == 0.0f) peak = Module1.sourcepeak;
    Module1.normalize = peak == 0.0f ? 1.0f : Module1.sourcepeak / peak;

    WritePreviewCache();
    Module1.processcomplete = true;

    if (Module1.previewing)
        MainWindow().Button_Preview().SetText("100%");
    else
        SoundFile_Write();
}

}  // namespace

// The run has no handler of its own: what its stages raise, on this thread or
// on the cores they use, passes on as it is, named after the run when nothing
// inside named it.
void Sound_Process(platform::Currency timeFactor, std::int32_t cycleLength, std::int32_t transposition) {
    platform::InRoutine(kRoutine, [&] { run(timeFactor, cycleLength, transposition); });
}
