// The open, preview and save commands and their worker threads.
//
// Each long task runs on its own worker and puts the window into a busy
// state: the button that started it becomes its cancel button, showing the
// task's progress, and the commands that could disturb it are disabled.
#include "audiofile/SoundFile.h"
#include "engine/PreviewCache.h"
#include "engine/SoundProcess.h"
#include "platform/Dialogs.h"
#include "platform/FrameworkError.h"
#include "platform/NumberText.h"
#include "playback/Playback.h"
#include "shared/FileTypes1.h"
#include "shared/Math.h"
#include "shared/Module1.h"
#include "shared/ParameterText.h"
#include "shared/RoutineNames.h"
#include "ui/BusyState.h"
#include "ui/SaveName.h"
#include "ui/Window1.h"

namespace {

const QString kInformationLabels =
    QStringLiteral("File Name:\rFormat:\rBit Resolution:\rSample Rate:\rChannels:\rDuration:");

// Serial numbers of loaded sounds run 1 to 1000 and round again.
constexpr std::int16_t kLastFileNumber = 1000;

// The engine's three arguments, made from the field texts.
void processFieldSettings(Window1& window) {
    const double factor = platform::TextToNumber(WithoutFirstPercent(window.EditField1().Text()));
    const double cycle = platform::TextToNumber(window.EditField2().Text());
    const double transpose = platform::TextToNumber(window.EditField3().Text());
    Sound_Process(platform::Currency::FromDouble(factor), platform::ToInt32Clamped(cycle), platform::ToInt32Clamped(transpose));
}

// Only one task runs at a time. The busy state normally sees to it, but a
// worker disables the other commands only once it first runs, and a click
// queued before that must not start a second task beside it.
bool anotherTaskRuns(Window1& window, const platform::CooperativeThread& own) {
    for (const platform::CooperativeThread* thread : {&window.Thread_Open, &window.Thread_Preview, &window.Thread_Save})
        if (thread != &own && thread->IsRunning()) return true;
    return false;
}

}  // namespace

// Open.

void Window1::Button_Open_Action() {
    if (Thread_Open.IsRunning()) {
        Module1.canceltask = true;
        return;
    }
    if (anotherTaskRuns(*this, Thread_Open)) return;
    ClearKeyboardFocus();
    if (Soundcard()) Sound_Stop();
    QList<platform::FileTypeFilter> types;
    for (const auto& type : FileTypes1::TypesNamed(FileTypes1::All())) types << type->Filter();
    platform::FileRefPtr chosen = platform::CurrentDialogs().OpenFile(types);
    if (!chosen) return;
    Module1.f = std::move(chosen);
    Thread_Open.Run();
}

void Window1::Thread_Open_Run() {
    ui::BusyButton busy(Button_Open());
    // The window without a sound: after a failed or cancelled load, and after
    // an error in the loader.
    auto noFile = [&] {
        busy.Restore();
        StaticText4().SetText(kInformationLabels);
        StaticText4().SetHelpTag(QString());
        ui::SetEnabled({&Option_Revised(), &Option_Classic}, false);
        for (ui::EditField* field : {&editField1_, &editField2_, &editField3_}) field->SetText(QString());
        ui::SetEnabled({&EditField1(), &EditField2(), &EditField3()}, false);
        ui::SetEnabled({&Button_ResetTimeFactor, &Button_ResetCycleLength, &Button_ResetTranspose}, false);
        if (Soundcard()) ui::SetEnabled({&Button_Play(), &Button_Loop(), &Button_Preview()}, false);
        Button_Save().SetEnabled(false);
        Picture_BroltSampler.SetEnabled(true);
    };

    ui::RunWorker(
        WindowRoutine("Thread_Open_Run"),
        [&] {
            Module1.x.reset();
            Module1.y.reset();
            ui::SetEnabled({&Rectangle1, &Option_Revised(), &Option_Classic, &EditField1(), &EditField2(),
                            &EditField3(), &Rectangle2, &Rectangle3, &Button_ResetTimeFactor,
                            &Button_ResetCycleLength, &Button_ResetTranspose},
                           false);
            if (Soundcard()) ui::SetEnabled({&Button_Play(), &Button_Loop(), &Button_Preview()}, false);
            ui::SetEnabled({&Button_Save(), &Picture_BroltSampler}, false);
            busy.Enter("OPENING...");

            if (!SoundFile_Read()) {
                noFile();
                return;
            }

            Module1.filenumber = static_cast<std::int16_t>(Module1.filenumber + 1);
            if (Module1.filenumber > kLastFileNumber) Module1.filenumber = 1;
            busy.Restore();
            ui::SetEnabled({&Rectangle1, &Option_Revised(), &Option_Classic, &EditField1(), &EditField2(),
                            &EditField3(), &Button_ResetTimeFactor, &Button_ResetCycleLength,
                            &Button_ResetTranspose},
                           true);
            if (Soundcard()) ui::SetEnabled({&Button_Play(), &Button_Loop()}, true);

            if (EditField1().Text().isEmpty() && EditField2().Text().isEmpty() && EditField3().Text().isEmpty()) {
                // No earlier settings to keep: the defaults, which light nothing.
                EditField1().SetText(DefTimeFactor + "%");
                EditField2().SetText(DefCycleLength);
                EditField3().SetText(DefTranspose);
            } else {
                // The settings of the previous sound stay, and the lamps and
                // commands follow them as they stand.
                if (EditField1().Text() != DefTimeFactor + "%") {
                    Rectangle2.SetEnabled(true);
                    if (Soundcard()) Button_Preview().SetEnabled(true);
                    Button_Save().SetEnabled(true);
                }
                if (EditField3().Text() != DefTranspose) {
                    Rectangle3.SetEnabled(true);
                    if (Soundcard()) Button_Preview().SetEnabled(true);
                    Button_Save().SetEnabled(true);
                }
            }
            Picture_BroltSampler.SetEnabled(true);
        },
        [&] {
            // The loader has released the sound; the window is left as after
            // a failed load, ready for the next one.
            if (busy.Entered()) noFile();
        });
}

// Preview.

void Window1::Button_Preview_Action() {
    if (Thread_Preview.IsRunning()) {
        Module1.canceltask = true;
        return;
    }
    if (anotherTaskRuns(*this, Thread_Preview)) return;
    ClearKeyboardFocus();
    // Playback is stopped by the thread.
    Thread_Preview.Run();
}

void Window1::Thread_Preview_Run() {
    ui::BusyButton busy(Button_Preview());
    const std::initializer_list<Control*> others = {
        &Button_Open(),           &Option_Revised(),        &Option_Classic,        &EditField1(),
        &EditField2(),            &EditField3(),            &Button_ResetTimeFactor, &Button_ResetCycleLength,
        &Button_ResetTranspose,   &Button_Play(),           &Button_Loop(),         &Button_Save(),
        &Picture_BroltSampler};
    auto leaveBusyState = [&] {
        busy.Restore();
        ui::SetEnabled(others, true);
    };
    // A run that did not complete leaves no processed sound to play, and
    // the cache must not offer one.
    auto forgetRun = [] {
        Module1.previewing = false;
        EmptyPreviewCache();
    };

    ui::RunWorker(
        WindowRoutine("Thread_Preview_Run"),
        [&] {
            Sound_Stop();
            if (PreviewCacheHolds()) {
                // The sound is already processed: it plays at once.
                Module1.previewing = true;
                Sound_Play();
                return;
            }
            ui::SetEnabled(others, false);
            busy.Enter("0%");
            Module1.previewing = true;
            processFieldSettings(*this);
            leaveBusyState();
            if (!Module1.processcomplete) {
                forgetRun();
                return;
            }
            Sound_Play();
        },
        [&] {
            if (busy.Entered() && !busy.Restored()) leaveBusyState();
            if (!Module1.processcomplete) forgetRun();
        });
}

// Save.

void Window1::Button_Save_Action() {
    if (Thread_Save.IsRunning()) {
        Module1.canceltask = true;
        return;
    }
    if (anotherTaskRuns(*this, Thread_Save)) return;
    ClearKeyboardFocus();
    if (Soundcard()) Sound_Stop();
    if (!Module1.f) throw platform::FrameworkError(platform::error_number::kNilObject, "Nil object: no file");
    const QString proposed = ui::ProposedOutputName(Module1.f->Name(), Module1.wavfile, EditField1().Text(),
                                                    EditField2().Text(), EditField3().Text(), AlgorithmLetter(Option_Revised().Value()));
    // The processed sound keeps the source's format, so only its type is offered.
    const std::shared_ptr<FileType> type = Module1.wavfile ? FileTypes1::AudioWav() : FileTypes1::AudioAiff();
    if (!type) throw platform::FrameworkError(platform::error_number::kNilObject, "Nil object: no file type");
    Module1.ff = platform::CurrentDialogs().SaveFile(proposed, type->Filter());
    if (!Module1.ff) return;
    // The chosen name is used as it stands, extension included: file names
    // here always show their extension.
    Thread_Save.Run();
}

void Window1::Thread_Save_Run() {
    ui::BusyButton busy(Button_Save());
    auto setOthers = [&](bool enabled) {
        ui::SetEnabled({&Button_Open(), &Option_Revised(), &Option_Classic, &EditField1(), &EditField2(),
                        &EditField3(), &Button_ResetTimeFactor, &Button_ResetCycleLength, &Button_ResetTranspose},
                       enabled);
        if (Soundcard()) ui::SetEnabled({&Button_Play(), &Button_Loop(), &Button_Preview()}, enabled);
        Picture_BroltSampler.SetEnabled(enabled);
    };
    auto leaveBusyState = [&] {
        busy.Restore();
        setOthers(true);
    };

    ui::RunWorker(
        WindowRoutine("Thread_Save_Run"),
        [&] {
            Module1.previewing = false;
            setOthers(false);
            busy.Enter("0%");
            processFieldSettings(*this);
            leaveBusyState();
            // A cancel during the processing released the sound; one during
            // the writing leaves it, and the cache, usable.
            if (!Module1.y) EmptyPreviewCache();
        },
        [&] {
            if (busy.Entered() && !busy.Restored()) leaveBusyState();
            // Whatever the failed run left in `y` is not what the cache says.
            if (!Module1.processcomplete) EmptyPreviewCache();
        });
}
