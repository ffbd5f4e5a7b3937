#pragma once

#include "audiofile/SoundFile.h"
#include "platform/FrameworkError.h"
#include "shared/Module1.h"
#include "support/FakeMainWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/SoundFileBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Each test starts from the program's start-up state, with a fake main
// window, recording dialogs and a temporary folder for its files.
class SoundFileTest : public ::testing::Test {
protected:
    void SetUp() override { Module1_Reset(); }
    void TearDown() override { Module1_Reset(); }

    // Writes bytes to a file of that name and makes it the source file `f`.
    QString Source(const QString& name, const QByteArray& bytes) {
        const QString path = dir.Path(name);
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        Module1.f = platform::FileRef::FromQString(path);
        return path;
    }

    QStringList Messages() const { return dialogs->Messages; }

    // Sets `y` and the engine's state as a save run leaves them before it
    // writes to the file `name` in the test's folder.
    void PrepareSave(const std::vector<float>& samples, float gain = 1.0f, const QString& name = "out") {
        Module1.y = platform::NewSampleBuffer(samples.size() * 4);
        if (!samples.empty()) std::memcpy(Module1.y->Data(), samples.data(), samples.size() * 4);
        Module1.destlen = static_cast<std::int32_t>(samples.size());
        Module1.normalize = gain;
        Module1.interval = 50000;
        Module1.progbarstep = 100.0;
        Module1.progbar = 0.0;
        Module1.ff = platform::FileRef::FromQString(dir.Path(name));
        dialogs->Messages.clear();
        window.button_Save.history.clear();
    }

    FakeMainWindow window;
    InstalledScriptedDialogs dialogs;
    TempDir dir;
};

// The first entry of an error's call stack: the routine the report names.
inline QString FirstRoutine(const platform::FrameworkError& error) {
    return error.Stack().isEmpty() ? QString() : error.Stack().first();
}

// Sources at 100 Hz holding `data` in the given coding.
inline QByteArray WavAt100Hz(std::int16_t bits, const QByteArray& data, std::int16_t tag = 1,
                             std::int16_t channels = 1) {
    WavLayout s;
    s.sampleRate = 100;
    s.bits = bits;
    s.formatTag = tag;
    s.channels = channels;
    s.data = data;
    return WavFile(s);
}
inline QByteArray AiffAt100Hz(std::int16_t bits, const QByteArray& data, const char* compression = nullptr,
                              std::int16_t channels = 1) {
    AiffLayout s;
    s.sampleRate = 100;
    s.bits = bits;
    s.channels = channels;
    s.data = data;
    if (compression) {
        s.aifc = true;
        s.compressionType = compression;
    }
    return AiffFile(s);
}

// Silent sources of ten frames at 100 Hz in the given coding.
inline QByteArray SilentWav(std::int16_t bits, std::int16_t tag = 1, std::int16_t channels = 1) {
    return WavAt100Hz(bits, QByteArray(10 * channels * bits / 8, '\0'), tag, channels);
}
inline QByteArray SilentAiff(std::int16_t bits, const char* compression = nullptr, std::int16_t channels = 1) {
    return AiffAt100Hz(bits, QByteArray(10 * channels * bits / 8, '\0'), compression, channels);
}

// The loaded source as floats.
inline std::vector<float> LoadedSamples() {
    std::vector<float> samples;
    for (std::int32_t i = 0; i < Module1.sourcelen; ++i)
        samples.push_back(Module1.x->SingleValue(static_cast<std::size_t>(i) * 4));
    return samples;
}
