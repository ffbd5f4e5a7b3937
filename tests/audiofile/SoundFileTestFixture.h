#pragma once

#include "audiofile/SoundFile.h"
#include "platform/FrameworkError.h"
#include "shared/Module1.h"
#include "support/FakeMainWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/SoundFileBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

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

    FakeMainWindow window;
    InstalledScriptedDialogs dialogs;
    TempDir dir;
};

// The first entry of an error's call stack: the routine the report names.
inline QString FirstRoutine(const platform::FrameworkError& error) {
    return error.Stack().isEmpty() ? QString() : error.Stack().first();
}

// Silent sources of ten frames at 100 Hz in the given coding.
inline QByteArray SilentWav(std::int16_t bits, std::int16_t tag = 1, std::int16_t channels = 1) {
    WavLayout s;
    s.sampleRate = 100;
    s.bits = bits;
    s.formatTag = tag;
    s.channels = channels;
    s.data = QByteArray(10 * channels * bits / 8, '\0');
    return WavFile(s);
}
inline QByteArray SilentAiff(std::int16_t bits, const char* compression = nullptr, std::int16_t channels = 1) {
    AiffLayout s;
    s.sampleRate = 100;
    s.bits = bits;
    s.channels = channels;
    s.data = QByteArray(10 * channels * bits / 8, '\0');
    if (compression) {
        s.aifc = true;
        s.compressionType = compression;
    }
    return AiffFile(s);
}

// The loaded source as floats.
inline std::vector<float> LoadedSamples() {
    std::vector<float> samples;
    for (std::int32_t i = 0; i < Module1.sourcelen; ++i)
        samples.push_back(Module1.x->SingleValue(static_cast<std::size_t>(i) * 4));
    return samples;
}
