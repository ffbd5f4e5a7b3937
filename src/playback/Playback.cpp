#include "playback/Playback.h"

#include "platform/CooperativeThread.h"
#include "platform/Dialogs.h"
#include "platform/FrameworkError.h"
#include "platform/NumberText.h"
#include "platform/RoutineGuard.h"
#include "playback/BufferedOutputStream.h"
#include "playback/PlayTurn.h"
#include "playback/PlayableLength.h"
#include "shared/MainWindow.h"
#include "shared/Module1.h"
#include "shared/ParameterText.h"
#include "shared/RoutineNames.h"

#include <boost/context/detail/exception.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const QString kSoundPlay = ModuleRoutine("Sound_Play");
const QString kSoundStop = ModuleRoutine("Sound_Stop");

constexpr int kLongFeedPeriod = 500;   // ms; one-second blocks, so one may wait
constexpr int kShortFeedPeriod = 5;    // ms; a sound shorter than one block

// The sound being played: the processed one when previewing, else the source.
platform::SampleBufferPtr soundPlaying() { return Module1.previewing ? Module1.y : Module1.x; }

// Arms the end-of-playback timer for the length of the sound: the whole
// length when it is under a minute, else minute ticks first.
void scheduleEnd(MainWindowControls& window) {
    if (Module1.previewing) {
        double factor = platform::TextToNumber(WithoutFirstPercent(window.EditField1().Text())) / 100;
        Module1.duration[1] = static_cast<float>(static_cast<double>(Module1.duration[0]) * factor);
        Module1.mins[1] = platform::ToInt32Clamped(std::trunc(static_cast<double>(Module1.duration[1]))) / 60;
    }
    int e = Module1.previewing ? 1 : 0;
    if (Module1.mins[e] == 0) {
        std::int32_t period = platform::ToInt32Clamped(std::floor(static_cast<double>(Module1.duration[e]) * 1000));
        if (period == 0) period = 1;
        window.Timer1().SetPeriod(period);
    } else {
        Module1.minscount = 0;
        window.Timer1().SetPeriod(60000);
    }
}

void playFromStart() {
    MainWindowControls& window = MainWindow();
    platform::SampleBufferPtr sound = soundPlaying();
    if (!sound) throw platform::FrameworkError(platform::error_number::kNilObject, "The sound to play does not exist");

    std::int64_t channels = Module1.wave2.NumChannels;
    std::int64_t oneSecond = static_cast<std::int64_t>(Module1.wave2.SampleRate) * channels * 4;
    Module1.mbsize = playback::PlayableBytes(static_cast<std::int64_t>(sound->Size()), oneSecond, channels * 4);
    if (Module1.mbsize < oneSecond) {
        Module1.bufferlen = Module1.mbsize;
        window.Timer2().SetPeriod(kShortFeedPeriod);
    } else {
        Module1.bufferlen = static_cast<std::int32_t>(oneSecond);
        window.Timer2().SetPeriod(kLongFeedPeriod);
    }

    platform::SampleBufferPtr buffer = platform::NewSampleBuffer(static_cast<std::size_t>(Module1.bufferlen));
    Module1.buffer = buffer;
    Module1.start = 0;
    for (std::int32_t k = 0; k < Module1.bufferlen; k += 4) {
        buffer->SetSingleValue(static_cast<std::size_t>(k), sound->SingleValue(static_cast<std::size_t>(Module1.start)));
        Module1.start += 4;
        platform::Yield();
    }

    if (!Module1.loopmode) scheduleEnd(window);

    Module1.posb->PlayFloatAudio(*buffer, 0, 0, true);
    window.Button_Stop().SetEnabled(true);
    window.Button_Loop().SetEnabled(false);
    if (!Module1.loopmode) window.Timer1().SetMode(platform::Timer::kModeMultiple);
    window.Timer2().SetMode(platform::Timer::kModeMultiple);
}

}  // namespace

void Sound_Play() {
    playback::PlayTurn turn;
    try {
        if (!Module1.posb || Module1.posb->IsStreamActive() != 1) {
            Module1.posb = std::make_shared<playback::BufferedOutputStream>();
            std::int32_t err = Module1.posb->OpenDefaultStream(Module1.wave2.NumChannels,
                                                               static_cast<double>(Module1.wave2.SampleRate));
            if (err != 0) {
                Module1.posb.reset();
                turn.Release();  // a Play click during the box may go ahead
                platform::CurrentDialogs().MessageBox("Can't open audio stream! (" + platform::NumberToText(err) + ")");
                return;
            }
        }
        playFromStart();
    } catch (const boost::context::detail::forced_unwind&) {
        throw;
    } catch (...) {
        // No stream is left running without its feed and end timers.
        if (Module1.posb) {
            if (Module1.posb->IsStreamActive() == 1) Module1.posb->Close();
            Module1.posb.reset();
        }
        platform::RethrowFromRoutine(kSoundPlay);
    }
}

void Sound_Stop() {
    platform::InRoutine(kSoundStop, [] {
        MainWindowControls& window = MainWindow();
        if (window.Timer1().Mode() != platform::Timer::kModeOff) window.Timer1().SetMode(platform::Timer::kModeOff);
        if (window.Timer2().Mode() != platform::Timer::kModeOff) window.Timer2().SetMode(platform::Timer::kModeOff);
        if (Module1.posb && Module1.posb->IsStreamActive() == 1) Module1.posb->Close();
        window.Button_Stop().SetEnabled(false);
        window.Button_Loop().SetEnabled(true);
    });
}

namespace playback {

void Timer2_Action() {
    // The stream ran dry and stopped (the feed came too late), or never ran.
    // A missing stream, sound or block is an ended playback as well.
    platform::SampleBufferPtr sound = soundPlaying();
    platform::SampleBufferPtr buffer = Module1.buffer;
    if (!Module1.posb || Module1.posb->IsStreamActive() != 1 || !sound || !buffer) {
        Sound_Stop();
        return;
    }
    // A block still waits behind the one playing.
    if (Module1.posb->FreeSpace() < playback::BufferedOutputStream::kMaxWaiting && Module1.bufferlen < Module1.mbsize)
        return;

    for (std::int32_t k = 0; k < Module1.bufferlen; k += 4) {
        float value;
        if (!Module1.loopmode) {
            // silence after the end
            value = Module1.start <= Module1.mbsize - 1 ? sound->SingleValue(static_cast<std::size_t>(Module1.start)) : 0.0f;
        } else {
            // wrap around inside the block, so the repeat follows without a gap
            if (Module1.start > Module1.mbsize - 1) Module1.start = 0;
            value = sound->SingleValue(static_cast<std::size_t>(Module1.start));
        }
        buffer->SetSingleValue(static_cast<std::size_t>(k), value);
        Module1.start += 4;
        platform::Yield();
    }
    // A block refused by a full queue is simply lost; after a stop it lands on
    // the closed stream and is never played.
    if (Module1.posb) Module1.posb->AddFloatAudio(*buffer, 0, 0, false);

    if (!Module1.loopmode && Module1.start > Module1.mbsize - 1)
        MainWindow().Timer2().SetMode(platform::Timer::kModeOff);  // the end of the sound is queued
}

}  // namespace playback
