#pragma once

#include "platform/SampleBuffer.h"
#include "platform/CooperativeThread.h"
#include "playback/BufferedOutputStream.h"
#include "playback/Playback.h"
#include "shared/Module1.h"
#include "support/FakeMainWindow.h"
#include "support/ScriptedDialogs.h"

#include <QString>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

// A sound of `frames` frames whose every sample is distinct and nonzero, so a
// captured sample tells where in the sound it came from.
inline std::vector<float> DistinctSamples(std::size_t samples, float scale = 1.0f / 262144.0f) {
    std::vector<float> sound(samples);
    for (std::size_t i = 0; i < samples; ++i) sound[i] = static_cast<float>(i + 1) * scale;
    return sound;
}

inline platform::SampleBufferPtr BufferOf(const std::vector<float>& samples) {
    auto buffer = platform::NewSampleBuffer(samples.size() * sizeof(float));
    for (std::size_t i = 0; i < samples.size(); ++i) buffer->SetSingleValue(i * sizeof(float), samples[i]);
    return buffer;
}

// Waits until the stream has played out its queue and stopped by itself;
// false if it never does (a guard against a hung test only).
inline bool WaitUntilStopped(playback::BufferedOutputStream& stream) {
    for (int i = 0; i < 60000; ++i) {
        if (stream.IsStreamActive() != 1) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Module1 and a fake main window as the window leaves them after an open:
// the playback buttons idle, a sound device present, and errors that reach
// the unhandled-error report failing the test.
class PlaybackFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Module1_Reset();
        window.button_Stop.enabled = false;
        window.button_Loop.enabled = true;
        window.button_Loop.text = "LOOP OFF";
        window.soundcard = true;
        window.timer1.SetAction(playback::Timer1_Action);
        window.timer2.SetAction(playback::Timer2_Action);
        platform::SetErrorReport([](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "unhandled error: " << e.what();
            }
        });
    }
    void TearDown() override {
        platform::SetErrorReport(nullptr);
        Module1_Reset();
    }

    // The loaded source: `samples` at `rate` hertz with `channels` channels;
    // its length in the header is `seconds` (given apart so the end timer can
    // be tried on long lengths without long sounds).
    void LoadSource(const std::vector<float>& samples, std::int32_t rate, std::int16_t channels, float seconds) {
        Module1.wave2.SampleRate = rate;
        Module1.wave2.NumChannels = channels;
        Module1.x = BufferOf(samples);
        Module1.sourcelen = static_cast<std::int32_t>(samples.size());
        Module1.duration[0] = seconds;
        Module1.mins[0] = static_cast<std::int32_t>(seconds) / 60;
    }

    FakeMainWindow window;
    InstalledScriptedDialogs dialogs;
};
