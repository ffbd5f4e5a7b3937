// Whole runs through the real window: a file made by sox is opened, its
// settings typed in, processed and saved, and libsndfile reads the result.
#include "ui/CommandsFixture.h"

#include "support/SndfileReader.h"

#include <cmath>

class EndToEnd : public CommandsTest {};

TEST_F(EndToEnd, OpenProcessAndSaveAt150PercentUpFiveSemitonesUnderEachAlgorithm) {
    struct Source {
        const char* name;
        QStringList soxFormat;
        int rate, channels;
        int major, subtype;
        const char* fileType;
    };
    const Source sources[] = {
        {"stereo16.wav", {"-b", "16"}, 44100, 2, SF_FORMAT_WAV, SF_FORMAT_PCM_16, "audio/wav"},
        {"mono24.aiff", {"-b", "24", "-t", "aiff"}, 48000, 1, SF_FORMAT_AIFF, SF_FORMAT_PCM_24, "audio/aiff"},
        {"float.aifc", {"-b", "32", "-e", "floating-point", "-t", "aifc"}, 22050, 1, SF_FORMAT_AIFF, SF_FORMAT_FLOAT,
         "audio/aiff"},
        {"mono8.wav", {"-b", "8"}, 8000, 1, SF_FORMAT_WAV, SF_FORMAT_PCM_U8, "audio/wav"},
    };
    const double seconds = 1.5;
    for (const Source& source : sources) {
        const QString path = dir.Path(source.name);
        ASSERT_TRUE(MakeWithSox(path, source.soxFormat, source.rate, source.channels, seconds)) << source.name;
        const SndfileContents original = ReadWithSndfile(path);
        ASSERT_TRUE(original.opened);
        const QString stem = QString(source.name).section('.', 0, 0);
        const QString ending = "." + QString(source.name).section('.', 1);

        for (const bool revised : {true, false}) {
            const QString code = revised ? "R" : "C";
            SCOPED_TRACE(std::string(source.name) + " " + code.toStdString());
            ASSERT_TRUE(driver->Open(path));
            driver->SetParameters("150%", "1000", "+5", revised);
            const QString out = dir.Path(stem + "-out-" + code + ending);
            ASSERT_TRUE(driver->Save(out));
            EXPECT_EQ(dialogs->ProposedNames.last(), stem + "-150%_1000_+5_" + code + ending);
            EXPECT_EQ(dialogs->SaveTypes.last().name, source.fileType);

            const SndfileContents saved = ReadWithSndfile(out);
            ASSERT_TRUE(saved.opened);
            EXPECT_EQ(saved.Major(), source.major);
            EXPECT_EQ(saved.Subtype(), source.subtype);
            EXPECT_EQ(saved.channels, source.channels);
            EXPECT_EQ(saved.sampleRate, source.rate);
            // The header's length is the processed sound's, which is half as
            // long again as the source, give or take a cycle.
            EXPECT_EQ(saved.frames, Module1.destlen / source.channels);
            EXPECT_NEAR(static_cast<double>(saved.frames), 1.5 * static_cast<double>(original.frames), 1000.0);
            // Not silence: the tone survives, at the source's level.
            float peak = 0;
            for (float sample : saved.floats) peak = std::max(peak, std::fabs(sample));
            EXPECT_GT(peak, 0.25f);
        }
    }
    EXPECT_EQ(Messages().size(), 8);
}

TEST_F(EndToEnd, AWavSourceSavedUnderAnAiffNameIsStillWav) {
    ASSERT_TRUE(driver->Open(Wav("tone.wav", 1.0)));
    driver->SetParameters("80%", "1000", "0", true);
    const QString out = dir.Path("renamed.aif");
    ASSERT_TRUE(driver->Save(out));
    const SndfileContents saved = ReadWithSndfile(out);
    ASSERT_TRUE(saved.opened);
    EXPECT_EQ(saved.Major(), SF_FORMAT_WAV);
    EXPECT_EQ(saved.Subtype(), SF_FORMAT_PCM_16);
}

TEST_F(EndToEnd, PreviewThenSaveWritesExactlyWhatThePreviewProcessed) {
    // A save that follows a preview writes the kept sound; a save that
    // processes afresh must give the same file.
    ASSERT_TRUE(driver->Open(Wav("tone.wav", 1.0, 2)));
    driver->SetParameters("150%", "1000", "+5", true);
    ASSERT_TRUE(driver->Preview());
    ASSERT_TRUE(driver->Save(dir.Path("kept.wav")));
    EXPECT_FALSE(Module1.processcomplete);  // only written
    ASSERT_TRUE(driver->Open(dir.Path("tone.wav")));  // a new load: the cache misses
    ASSERT_EQ(w().EditField3().Text(), "+5");
    ASSERT_TRUE(driver->Save(dir.Path("fresh.wav")));
    EXPECT_TRUE(Module1.processcomplete);

    QFile kept(dir.Path("kept.wav")), fresh(dir.Path("fresh.wav"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fresh.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), fresh.readAll());
}
