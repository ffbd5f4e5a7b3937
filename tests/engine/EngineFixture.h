#pragma once

#include "support/FakeMainWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "engine/SoundProcess.h"
#include "platform/Currency.h"
#include "platform/FileRef.h"
#include "platform/SampleBuffer.h"
#include "shared/Module1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

// A caption that lets a test act when the engine writes its progress, as a
// click on the busy button would between two progress points.
struct HookedControl : FakeControl {
    std::function<void()> afterSetText;
    void SetText(const QString& t) override {
        FakeControl::SetText(t);
        if (afterSetText) afterSetText();
    }
};

// The fake window with the two busy buttons hooked.
class EngineWindow : public FakeMainWindow {
public:
    Control& Button_Preview() override { return button_Preview; }
    Control& Button_Save() override { return button_Save; }
    HookedControl button_Preview, button_Save;  // in place of the plain ones
};

// A loaded sound as the loader leaves it, a fake main window with the three
// parameter fields, recording dialogs, and a destination file for save runs.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Module1_Reset();
        Module1.filenumber = 1;
        Module1.f = std::make_shared<platform::FileRef>(temp.Path("tone.wav").toStdString());
        ChooseDestination();
        window.editField1.text = "100%";
        window.editField2.text = "1000";
        window.editField3.text = "0";
    }
    void TearDown() override { Module1_Reset(); }

    // The save dialog's answer; the writer clears it after every write.
    void ChooseDestination() {
        Module1.ff = std::make_shared<platform::FileRef>(temp.Path("out.wav").toStdString());
    }

    // Fills x with `frames` frames; sample(frame, channel) gives each value.
    void Load(std::int32_t frames, std::int16_t channels, const std::function<float(int, int)>& sample,
              std::int32_t sampleRate = 44100) {
        Module1.sourcelen = frames * channels;
        Module1.x = platform::NewSampleBuffer(static_cast<std::size_t>(Module1.sourcelen) * 4);
        float peak = 0;
        for (int frame = 0; frame < frames; ++frame)
            for (int c = 0; c < channels; ++c) {
                float v = sample(frame, c);
                Module1.x->SetSingleValue(4 * static_cast<std::size_t>(frame * channels + c), v);
                peak = std::max(peak, std::abs(v));
            }
        Module1.sourcepeak = std::max(Module1.sourcepeak, peak);
        // What a 16-bit WAV header read leaves, so a save can write it.
        Module1.wavfile = true;
        Module1.wave1 = {"RIFF", 36 + Module1.sourcelen * 2, "WAVE"};
        Module1.wave2.SubchunkId = "fmt ";
        Module1.wave2.Subchunk1Size = 16;
        Module1.wave2.AudioFormat = 1;
        Module1.wave2.NumChannels = channels;
        Module1.wave2.SampleRate = sampleRate;
        Module1.wave2.ByteRate = sampleRate * channels * 2;
        Module1.wave2.BlockAlign = static_cast<std::int16_t>(channels * 2);
        Module1.wave2.BitsPerSample = 16;
        Module1.wave3 = {"data", Module1.sourcelen * 2};
    }

    // Sets the three fields and the algorithm, then runs the engine with
    // their values as the window passes them.
    void Run(bool preview, const QString& timeFactor, const QString& cycle, const QString& transpose,
             bool revised = true) {
        window.ShowParameters(timeFactor, cycle, transpose, revised);
        Module1.previewing = preview;
        if (!preview) ChooseDestination();
        QString percent = timeFactor;
        percent.remove('%');
        Sound_Process(platform::Currency::FromDouble(percent.toDouble()), cycle.toInt(), transpose.toInt());
    }

public:
    static float At(const platform::SampleBufferPtr& buffer, std::int64_t index) {
        return buffer->SingleValue(4 * static_cast<std::size_t>(index));
    }
    static std::vector<float> Samples(const platform::SampleBufferPtr& buffer, std::int32_t count) {
        std::vector<float> out(static_cast<std::size_t>(count));
        for (std::int32_t k = 0; k < count; ++k) out[static_cast<std::size_t>(k)] = At(buffer, k);
        return out;
    }
    static float PeakOf(const platform::SampleBufferPtr& buffer, std::int32_t count) {
        float peak = 0;
        for (std::int32_t k = 0; k < count; ++k) peak = std::max(peak, std::abs(At(buffer, k)));
        return peak;
    }

    TempDir temp;
    InstalledScriptedDialogs dialogs;
    EngineWindow window;
};
