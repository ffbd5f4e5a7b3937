/*
 * For each row of kFormats, sox makes a 0.25 s source and libsndfile's reading of it is the
 * reference. The fixture's module then loads the file through SoundFile_Read, and its samples must
 * equal expectedSample exactly. The six-line description in window.staticText4 is compared line by
 * line. The loaded samples are then saved through PrepareSave and SoundFile_Write, and the saved
 * file is read back with libsndfile, checking its format, its header bytes and every code. Each
 * step relies on the state the one before left in Module1, so the order load, describe, save must
 * be kept.
 */
#include "SoundFileTestFixture.h"
#include "audiofile/SampleCodec.h"
#include "support/SndfileReader.h"
#include "support/SoxFiles.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdlib>

// Files made by sox in every accepted format: they load to the values of the
// conversion formulas (checked against libsndfile's reading of the same file),
// are described correctly, and written back at gain 1.0 give the same codes in
// a header that libsndfile reads as the same format.

namespace {

// One row per sox run: the arguments that make the file and every value that the load, the
// description and the save must show for it.
struct Format {
    const char* name;
    QStringList soxArgs;
    const char* extension;
    int rate;
    int channels;
    const char* formatLine;
    const char* resolutionLine;
    // Also picks the save comparison: 0 compares floats, 32 allows a small distance, and any other
    // width needs exact codes.
    int bits;  // 0: float samples
    // The format the saved file must report. Extensible sources report WAVEX with the same subtype
    // instead.
    int sndfileFormat;
    const char* formWord;     // bytes 8 to 11 of the file
    bool extensible = false;  // sox writes WAVE_FORMAT_EXTENSIBLE; saved as a standard WAV
};

// clang-format off
const Format kFormats[] = {
    {"WAV 8-bit mono", {"-b", "8", "-e", "unsigned-integer"}, "wav", 8000, 1, "Format: WAVE", "Bit Resolution: 8-bit", 8,
     SF_FORMAT_WAV | SF_FORMAT_PCM_U8, "WAVE"},
    {"WAV 8-bit stereo", {"-b", "8", "-e", "unsigned-integer"}, "wav", 22050, 2, "Format: WAVE", "Bit Resolution: 8-bit",
     8, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, "WAVE"},
    {"WAV 16-bit stereo", {"-b", "16"}, "wav", 44100, 2, "Format: WAVE", "Bit Resolution: 16-bit", 16,
     SF_FORMAT_WAV | SF_FORMAT_PCM_16, "WAVE"},
    {"WAV 16-bit mono", {"-b", "16"}, "wav", 11025, 1, "Format: WAVE", "Bit Resolution: 16-bit", 16,
     SF_FORMAT_WAV | SF_FORMAT_PCM_16, "WAVE"},
    {"WAV 24-bit mono (extensible)", {"-b", "24"}, "wav", 48000, 1, "Format: WAVE", "Bit Resolution: 24-bit", 24,
     SF_FORMAT_WAV | SF_FORMAT_PCM_24, "WAVE", true},
    {"WAV 24-bit stereo (extensible)", {"-b", "24"}, "wav", 22050, 2, "Format: WAVE", "Bit Resolution: 24-bit", 24,
     SF_FORMAT_WAV | SF_FORMAT_PCM_24, "WAVE", true},
    {"WAV 32-bit integer stereo (extensible)", {"-b", "32", "-e", "signed-integer"}, "wav", 96000, 2, "Format: WAVE",
     "Bit Resolution: 32-bit", 32, SF_FORMAT_WAV | SF_FORMAT_PCM_32, "WAVE", true},
    {"WAV 32-bit float mono", {"-b", "32", "-e", "floating-point"}, "wav", 22050, 1, "Format: WAVE",
     "Bit Resolution: 32-bit float", 0, SF_FORMAT_WAV | SF_FORMAT_FLOAT, "WAVE"},
    {"WAV 32-bit float stereo", {"-b", "32", "-e", "floating-point"}, "wav", 44100, 2, "Format: WAVE",
     "Bit Resolution: 32-bit float", 0, SF_FORMAT_WAV | SF_FORMAT_FLOAT, "WAVE"},
    {"AIFF 8-bit mono", {"-b", "8"}, "aiff", 11025, 1, "Format: AIFF", "Bit Resolution: 8-bit", 8,
     SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, "AIFF"},
    {"AIFF 16-bit stereo", {"-b", "16"}, "aiff", 44100, 2, "Format: AIFF", "Bit Resolution: 16-bit", 16,
     SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "AIFF"},
    {"AIFF 24-bit stereo", {"-b", "24"}, "aif", 48000, 2, "Format: AIFF", "Bit Resolution: 24-bit", 24,
     SF_FORMAT_AIFF | SF_FORMAT_PCM_24, "AIFF"},
    {"AIFF 32-bit mono", {"-b", "32"}, "aiff", 22050, 1, "Format: AIFF", "Bit Resolution: 32-bit", 32,
     SF_FORMAT_AIFF | SF_FORMAT_PCM_32, "AIFF"},
    {"AIFF-C NONE 16-bit mono", {"-b", "16", "-t", "aifc"}, "aifc", 44100, 1, "Format: AIFF-C", "Bit Resolution: 16-bit",
     16, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "AIFC"},
    {"AIFF-C NONE 24-bit stereo", {"-b", "24", "-t", "aifc"}, "aifc", 8000, 2, "Format: AIFF-C",
     "Bit Resolution: 24-bit", 24, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, "AIFC"},
    {"AIFF-C NONE 32-bit stereo", {"-b", "32", "-t", "aifc"}, "aifc", 96000, 2, "Format: AIFF-C",
     "Bit Resolution: 32-bit", 32, SF_FORMAT_AIFF | SF_FORMAT_PCM_32, "AIFC"},
    {"AIFF-C NONE 8-bit mono", {"-b", "8", "-t", "aifc"}, "aifc", 8000, 1, "Format: AIFF-C", "Bit Resolution: 8-bit", 8,
     SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, "AIFC"},
    {"AIFF-C fl32 stereo", {"-b", "32", "-e", "floating-point", "-t", "aifc"}, "aifc", 48000, 2, "Format: AIFF-C",
     "Bit Resolution: 32-bit float", 0, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "AIFC"},
    {"AIFF-C fl32 mono", {"-b", "32", "-e", "floating-point", "-t", "aifc"}, "aifc", 44100, 1, "Format: AIFF-C",
     "Bit Resolution: 32-bit float", 0, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "AIFC"},
};
// clang-format on

QString kilohertz(int rate) {
    // Gives the kHz text for each rate used in kFormats. Any other rate gives "?", so the Sample
    // Rate line check fails.
    switch (rate) {
        case 8000: return "8";
        case 11025: return "11.025";
        case 22050: return "22.05";
        case 44100: return "44.1";
        case 48000: return "48";
        case 96000: return "96";
    }
    return "?";
}

// The value the loader's formula gives a sample that libsndfile read.
float expectedSample(const SndfileContents& file, std::size_t i, int bits) {
    // Integer codes map symmetrically onto -1..1: with 16 bits fullScale is 32767.5, so -32768
    // gives -1, 32767 gives +1 and code 0 gives about 1.5e-5, not 0. The comparison is exact, so
    // the loader must round to the same float.
    if (bits == 0) return file.floats[i];
    const double fullScale = std::ldexp(1.0, bits - 1) - 0.5;
    return static_cast<float>((file.Code(i, bits) + 0.5) / fullScale);
}

// The code the writer gives a source code at gain 1.0.
long long expectedCode(long long code, int bits) {
    // Only 24-bit codes above samplecodec::kMax24BitWritten come back lowered to it. Every other
    // width keeps the source code.
    if (bits == 24) return std::min<long long>(code, samplecodec::kMax24BitWritten);
    return code;
}

}  // namespace

// The empty subclass only lets TEST_F use the SoundFileTest fixture.
class SoxRoundTrip : public SoundFileTest {};

TEST_F(SoxRoundTrip, EveryAcceptedFormatLoadsDescribesAndSavesBackExactly) {
    for (const Format& format : kFormats) {
        // Every failure inside the loop then names the row it came from.
        SCOPED_TRACE(format.name);
        const QString source = dir.Path(QString("source.") + format.extension);
        // The 0.25 s length is what the description's "Duration: 250 ms" line expects.
        ASSERT_TRUE(MakeWithSox(source, format.soxArgs, format.rate, format.channels, 0.25));
        const SndfileContents original = ReadWithSndfile(source);
        ASSERT_TRUE(original.opened);
        // An extensible row keeps the subtype bits and swaps the container. For example, WAV |
        // PCM_24 becomes WAVEX | PCM_24.
        const int sourceFormat =
            format.extensible ? (format.sndfileFormat & SF_FORMAT_SUBMASK) | SF_FORMAT_WAVEX : format.sndfileFormat;
        ASSERT_EQ(original.format, sourceFormat) << "sox wrote another format than meant";

        // Load.
        Module1.f = platform::FileRef::FromQString(source);
        ASSERT_TRUE(SoundFile_Read());
        // Counts samples over all channels, so a stereo file holds twice its frame count.
        ASSERT_EQ(Module1.sourcelen, original.frames * original.channels);
        EXPECT_EQ(Module1.wave2.NumChannels, format.channels);
        EXPECT_EQ(Module1.wave2.SampleRate, format.rate);
        const auto loaded = LoadedSamples();
        int mismatches = 0;
        for (std::size_t i = 0; i < loaded.size(); ++i) {
            // The && means mismatches only grows on a difference. Every mismatch is counted, but
            // only the first three are reported.
            if (loaded[i] != expectedSample(original, i, format.bits) && ++mismatches <= 3)
                ADD_FAILURE() << "sample " << i << ": " << loaded[i] << " instead of "
                              << expectedSample(original, i, format.bits);
        }
        EXPECT_EQ(mismatches, 0);

        // Describe.
        const QStringList lines = window.staticText4.text.split('\n');
        // The description has exactly six lines in a fixed order. Checking the count first keeps
        // the indexed reads below in range.
        ASSERT_EQ(lines.size(), 6);
        EXPECT_EQ(lines[0], "File Name: " + QFileInfo(source).fileName());
        EXPECT_EQ(lines[1], format.formatLine);
        EXPECT_EQ(lines[2], format.resolutionLine);
        EXPECT_EQ(lines[3], "Sample Rate: " + kilohertz(format.rate) + " kHz");
        EXPECT_EQ(lines[4], QString("Channels: ") + (format.channels == 1 ? "1 (Mono)" : "2 (Stereo)"));
        EXPECT_EQ(lines[5], "Duration: 250 ms");

        // Save back at gain 1.0, without processing.
        const QString saved = dir.Path(QString("saved.") + format.extension);
        // Gain 1.0 and the loaded samples unchanged, so any difference in the saved codes comes
        // from the writer alone.
        PrepareSave(loaded, 1.0f, QString("saved.") + format.extension);
        SoundFile_Write();
        EXPECT_FALSE(Module1.ff);

        const SndfileContents written = ReadWithSndfile(saved);
        ASSERT_TRUE(written.opened);
        // The plain sndfileFormat, so a WAVEX source must come back as a standard WAV.
        EXPECT_EQ(written.format, format.sndfileFormat);
        EXPECT_EQ(written.channels, format.channels);
        EXPECT_EQ(written.sampleRate, format.rate);
        EXPECT_EQ(written.frames, original.frames);
        // Bytes 8 to 11 hold the form word, for example AIFC for the AIFF-C rows, so an AIFF-C
        // source must not be saved as plain AIFF.
        EXPECT_EQ(ReadFileBytes(saved).mid(8, 4), format.formWord);
        mismatches = 0;
        for (std::size_t i = 0; i < loaded.size(); ++i) {
            bool same;
            if (format.bits == 0) {
                // Floats come back unchanged except for values beyond full scale, which are
                // clamped to ±1.
                same = written.floats[i] == std::clamp(original.floats[i], -1.0f, 1.0f);
            } else if (format.bits == 32) {
                // A float keeps 24 significant bits: 32-bit codes come back by
                // the writer's formula, within a few hundred codes.
                const long long code = written.Code(i, 32);
                // Both conditions must hold: the code follows samplecodec::ToInt32 of the loaded
                // float, and it lies within 256 of the sox code.
                same = code == samplecodec::ToInt32(loaded[i]) && std::llabs(code - original.Code(i, 32)) <= 256;
            } else {
                // 8-, 16- and 24-bit codes must match exactly, apart from the 24-bit ceiling.
                same = written.Code(i, format.bits) == expectedCode(original.Code(i, format.bits), format.bits);
            }
            if (!same && ++mismatches <= 3) ADD_FAILURE() << "written sample " << i << " differs";
        }
        EXPECT_EQ(mismatches, 0);
    }
}
