/*
 * Drives SoundFile_Write after loading a source with SoundFile_Read, since the written container,
 * header fields and sample coding follow the loaded file. Each case checks the bytes written, the
 * header values kept in Module1, and what libsndfile reads back. Save fills y, normalize, interval
 * and the bar state through the fixture's PrepareSave before each call. Other cases cover the Save
 * button's progress captions, a cancel, destinations that fail, and the completion message.
 */
#include "SoundFileTestFixture.h"
#include "audiofile/SampleCodec.h"
#include "support/SndfileReader.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <limits>

// SoundFile_Write: header layouts and sizes, quantisation, progress, cancel
// and failures.

namespace {

// Read 32- and 16-bit fields at a byte offset of the written file: le32 and le16 for the WAV
// header, be32 for AIFF's big-endian one.
std::int32_t le32(const QByteArray& b, int at) { return qFromLittleEndian<std::int32_t>(b.constData() + at); }
std::int16_t le16(const QByteArray& b, int at) { return qFromLittleEndian<std::int16_t>(b.constData() + at); }
std::int32_t be32(const QByteArray& b, int at) { return qFromBigEndian<std::int32_t>(b.constData() + at); }

// Narrows an exact double formula to float, so a case can land on one code exactly.
float q(double v) { return static_cast<float>(v); }

}  // namespace

class SoundFileWrite : public SoundFileTest {
protected:
    // Loads bytes as the source, as the loading worker would.
    void LoadSource(const QByteArray& bytes) {
        // The source must be loaded first, because the writer takes its layout and coding from the
        // header the read left in Module1.
        Source("source", bytes);
        ASSERT_TRUE(SoundFile_Read());
    }

    // Sets `y` and the engine's state as a save run leaves them, then writes.
    QString Save(const std::vector<float>& samples, float gain = 1.0f, const QString& name = "out") {
        // PrepareSave clears earlier messages and Save captions, so each check sees only this
        // write.
        PrepareSave(samples, gain, name);
        SoundFile_Write();
        return dir.Path(name);
    }
    // The x loaded from the source, as the samples to save.
    std::vector<float> SourceSamples() { return LoadedSamples(); }
};

// 1000 mono 16-bit samples make 2000 data bytes. A 16-byte source fmt chunk gives a 44-byte header
// and a RIFF size of 36 + 2000 = 2036. A larger fmt chunk, 18 or 40 bytes, is written as 18 bytes
// with an empty extension, which moves the data tag to 38 and the RIFF size to 2038.
TEST_F(SoundFileWrite, WavSizesOfA16BitMonoSoundOf1000Samples) {
    struct Case {
        const char* name;
        std::int32_t fmtSize;
        int riffSize;
        int dataTagAt;
    } cases[] = {
        {"16-byte fmt chunk", 16, 2036, 36}, {"18-byte fmt chunk", 18, 2038, 38}, {"40-byte fmt chunk", 40, 2038, 38}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WavLayout s;
        s.sampleRate = 100;
        s.fmtSize = c.fmtSize;
        s.data = QByteArray(20, '\0');
        LoadSource(WavFile(s));
        const QByteArray out = ReadFileBytes(Save(std::vector<float>(1000, 0.0f)));
        ASSERT_EQ(out.size(), c.riffSize + 8);
        EXPECT_EQ(out.left(4), "RIFF");
        EXPECT_EQ(le32(out, 4), c.riffSize);
        EXPECT_EQ(out.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(le32(out, 16), c.fmtSize > 16 ? 18 : 16);
        EXPECT_EQ(le16(out, 20), 1);
        EXPECT_EQ(le16(out, 22), 1);
        EXPECT_EQ(le32(out, 24), 100);
        // The byte rate is 100 Hz × 2 bytes = 200, with a block of 2 bytes.
        EXPECT_EQ(le32(out, 28), 200);
        EXPECT_EQ(le16(out, 32), 2);
        EXPECT_EQ(le16(out, 34), 16);
        if (c.dataTagAt == 38) {
            EXPECT_EQ(le16(out, 36), 0) << "an empty extension";
        }
        EXPECT_EQ(out.mid(c.dataTagAt, 4), "data");
        EXPECT_EQ(le32(out, c.dataTagAt + 4), 2000);
        EXPECT_EQ(Module1.wave3.Subchunk2Size, 2000);
        EXPECT_EQ(Module1.wave1.ChunkSize, c.riffSize);
        // libsndfile must parse the result and find all 1000 frames.
        EXPECT_EQ(ReadWithSndfile(dir.Path("out")).frames, 1000);
    }
}

TEST_F(SoundFileWrite, AnExtensibleSourceIsWrittenAsAStandardFile) {
    WavLayout s;
    s.sampleRate = 100;
    // -2 is the int16 reading of the tag 0xFFFE; the 40-byte fmt chunk carries the extension with
    // the 24-bit sub-format.
    s.formatTag = -2;
    s.bits = 24;
    s.fmtSize = 40;
    s.fmtExtra = ExtensibleExtra(1, 24);
    s.data = QByteArray(30, '\0');
    LoadSource(WavFile(s));
    const QByteArray out = ReadFileBytes(Save(std::vector<float>(10, 1.0f)));
    EXPECT_EQ(le32(out, 16), 18);
    EXPECT_EQ(le16(out, 20), 1) << "the tag of the sub-format";
    const auto read = ReadWithSndfile(dir.Path("out"));
    EXPECT_EQ(read.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    // A full-scale 1.0 comes back as kMax24BitWritten, the highest code the 24-bit writer emits.
    EXPECT_EQ(read.Code(0, 24), samplecodec::kMax24BitWritten);
}

TEST_F(SoundFileWrite, AFmtChunkDeclaredShorterThanItsFieldsIsWrittenAsSixteenBytes) {
    WavLayout s;
    s.sampleRate = 100;
    s.fmtSize = 14;
    s.data = QByteArray(20, '\0');
    LoadSource(WavFile(s));
    // The loader keeps the short declared size. The writer still emits the full 16-byte fmt chunk,
    // so the file is 44 + 100 × 2 bytes.
    ASSERT_EQ(Module1.wave2.Subchunk1Size, 14);
    const QByteArray out = ReadFileBytes(Save(std::vector<float>(100, 0.5f)));
    EXPECT_EQ(le32(out, 16), 16);
    EXPECT_EQ(le32(out, 4), 200 + 36);
    EXPECT_EQ(out.size(), 200 + 44);
    const auto read = ReadWithSndfile(dir.Path("out"));
    ASSERT_TRUE(read.opened);
    EXPECT_EQ(read.frames, 100);
}

TEST_F(SoundFileWrite, AiffSizesOfA24BitStereoSoundOf1000Samples) {
    LoadSource(SilentAiff(24, nullptr, 2));
    const QByteArray out = ReadFileBytes(Save(std::vector<float>(1000, 0.0f)));
    // 500 stereo frames of 3 bytes make 3000 bytes, and SSND adds its 8 bytes of offset and block
    // size: 3008. FORM adds "AIFF" (4), COMM (8 + 18) and the SSND header (8): 3046. The file adds
    // the FORM header's 8 bytes: 3054.
    ASSERT_EQ(out.size(), 3054);
    EXPECT_EQ(out.left(4), "FORM");
    EXPECT_EQ(be32(out, 4), 3046);
    EXPECT_EQ(out.mid(8, 8), "AIFFCOMM");
    EXPECT_EQ(be32(out, 16), 18);
    // NumSampleFrames follows COMM's tag, size and 2-byte channel count: 12 + 8 + 2 = 22.
    EXPECT_EQ(be32(out, 22), 500);
    EXPECT_EQ(out.mid(38, 4), "SSND");
    EXPECT_EQ(be32(out, 42), 3008);
    // The SSND offset and block size, both written as zero.
    EXPECT_EQ(be32(out, 46), 0);
    EXPECT_EQ(be32(out, 50), 0);
    EXPECT_EQ(Module1.aiff3.NumSampleFrames, 500);
    EXPECT_EQ(Module1.aiff4.ChunkSize, 3008);
    EXPECT_EQ(Module1.aiff1.ChunkSize, 3046);
    const auto read = ReadWithSndfile(dir.Path("out"));
    EXPECT_EQ(read.format, SF_FORMAT_AIFF | SF_FORMAT_PCM_24);
    EXPECT_EQ(read.frames, 500);
    EXPECT_EQ(read.sampleRate, 100);
}

// An AIFF-C COMM ends with the type, a count byte and the name, padded so that count plus name is
// even. 14 characters need a pad (1 + 14 = 15), 15 do not, an empty name needs one and "abc" none.
// The sizes add the 3008-byte SSND, 38 bytes of "AIFC" plus the COMM and SSND headers, a 12-byte
// FVER when present, and 5 for the type and count.
TEST_F(SoundFileWrite, AiffCCompressionNamesAreFollowedByAPadOnlyWhenEven) {
    struct Case {
        QByteArray name;
        bool fver;
        int formSize;
    } cases[] = {
        {"not compressed", true, 3008 + 38 + 12 + 5 + 14 + 1},
        {"not compressed!", true, 3008 + 38 + 12 + 5 + 15},
        {"", true, 3008 + 38 + 12 + 5 + 0 + 1},
        {"abc", false, 3008 + 38 + 5 + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        AiffLayout s;
        s.aifc = true;
        s.fver = c.fver;
        s.channels = 2;
        s.bits = 24;
        s.sampleRate = 100;
        s.compressionName = c.name;
        s.data = QByteArray(60, '\0');
        LoadSource(AiffFile(s));
        const QByteArray out = ReadFileBytes(Save(std::vector<float>(1000, 0.0f)));
        EXPECT_EQ(be32(out, 4), c.formSize);
        ASSERT_EQ(out.size(), c.formSize + 8);
        // When present, FVER takes 12 bytes ahead of COMM.
        const int comm = c.fver ? 24 : 12;
        EXPECT_EQ(out.mid(comm, 4), "COMM");
        if (c.fver) {
            EXPECT_EQ(out.mid(12, 4), "FVER");
        }
        // The type sits past COMM's tag, size and 18 bytes of fields, and the count byte follows
        // at +30.
        EXPECT_EQ(out.mid(comm + 26, 4), "NONE");
        EXPECT_EQ(static_cast<int>(static_cast<std::uint8_t>(out[comm + 30])), c.name.size());
        EXPECT_EQ(out.mid(comm + 31, c.name.size()), c.name);
        const int pad = c.name.size() % 2 == 0 ? 1 : 0;
        if (pad) {
            EXPECT_EQ(out[comm + 31 + c.name.size()], '\0');
        }
        EXPECT_EQ(out.mid(comm + 31 + c.name.size() + pad, 4), "SSND");
        const auto read = ReadWithSndfile(dir.Path("out"));
        EXPECT_TRUE(read.opened);
        EXPECT_EQ(read.frames, 500);
    }
}

// The writer scales by gain, clamps to [-1, 1], turns NaN into 0.0 and inverts the read formula as
// v × (2^(n-1) - 0.5) - 0.5. For 16 bits, 0.0 gives -0.5, written as -1 (ffff), and 1.0 at gain
// 0.5 gives 16383.25, written as 16383 (ff3f). 24-bit codes stop at kMax24BitWritten, 7fff00 in
// these bytes. Float data is only scaled and clamped.
TEST_F(SoundFileWrite, EachCodingQuantisesByTheInverseFormula) {
    struct Case {
        const char* name;
        QByteArray source;
        int headerSize;
        float value;
        float gain;
        QByteArray bytes;
    } cases[] = {
        {"WAV 16: -1.0", SilentWav(16), 44, -1.0f, 1.0f, "0080"},
        {"WAV 16: +1.0", SilentWav(16), 44, 1.0f, 1.0f, "ff7f"},
        {"WAV 16: the code 0", SilentWav(16), 44, q(0.5 / 32767.5), 1.0f, "0000"},
        {"WAV 16: 0.0, half a code below 0", SilentWav(16), 44, 0.0f, 1.0f, "ffff"},
        {"WAV 16: a gain beyond full scale clips", SilentWav(16), 44, 0.75f, 2.0f, "ff7f"},
        {"WAV 16: a gain of one half", SilentWav(16), 44, 1.0f, 0.5f, "ff3f"},
        {"WAV 16: below -1.0 clips", SilentWav(16), 44, -7.0f, 1.0f, "0080"},
        {"WAV 16: not a number is written as 0.0", SilentWav(16), 44, std::numeric_limits<float>::quiet_NaN(), 1.0f,
         "ffff"},
        {"WAV 8: -1.0", SilentWav(8), 44, -1.0f, 1.0f, "00"},
        {"WAV 8: +1.0", SilentWav(8), 44, 1.0f, 1.0f, "ff"},
        {"WAV 8: the middle code", SilentWav(8), 44, q(0.5 / 127.5), 1.0f, "80"},
        {"AIFF 8: -1.0", SilentAiff(8), 54, -1.0f, 1.0f, "80"},
        {"AIFF 8: +1.0", SilentAiff(8), 54, 1.0f, 1.0f, "7f"},
        {"AIFF 8: the code 0", SilentAiff(8), 54, q(0.5 / 127.5), 1.0f, "00"},
        {"WAV 24: -1.0", SilentWav(24), 44, -1.0f, 1.0f, "000080"},
        {"WAV 24: the code -1", SilentWav(24), 44, q(-0.5 / 8388607.5), 1.0f, "ffffff"},
        {"WAV 24: +1.0 is capped", SilentWav(24), 44, 1.0f, 1.0f, "00ff7f"},
        {"WAV 24: the cap itself", SilentWav(24), 44, q(8388352.5 / 8388607.5), 1.0f, "00ff7f"},
        {"WAV 24: just above the cap", SilentWav(24), 44, q(8388353.5 / 8388607.5), 1.0f, "00ff7f"},
        {"WAV 24: just below the cap", SilentWav(24), 44, q(8388351.5 / 8388607.5), 1.0f, "fffe7f"},
        {"AIFF 24: +1.0 is capped", SilentAiff(24), 54, 1.0f, 1.0f, "7fff00"},
        {"AIFF 24: -1.0", SilentAiff(24), 54, -1.0f, 1.0f, "800000"},
        {"AIFF 24: the code -1", SilentAiff(24), 54, q(-0.5 / 8388607.5), 1.0f, "ffffff"},
        {"WAV 32 integer: +1.0", SilentWav(32), 44, 1.0f, 1.0f, "ffffff7f"},
        {"WAV 32 integer: -1.0", SilentWav(32), 44, -1.0f, 1.0f, "00000080"},
        {"AIFF 32 integer: +1.0", SilentAiff(32), 54, 1.0f, 1.0f, "7fffffff"},
        {"WAV float: beyond +1.0 clips", SilentWav(32, 3), 44, 1.5f, 1.0f, "0000803f"},
        {"WAV float: beyond -1.0 clips", SilentWav(32, 3), 44, -3.0f, 1.0f, "000080bf"},
        {"WAV float: unchanged inside", SilentWav(32, 3), 44, 0.25f, 1.0f, "0000803e"},
        {"WAV float: the gain applies", SilentWav(32, 3), 44, 0.25f, 0.5f, "0000003e"},
        {"AIFF-C fl32", SilentAiff(32, "fl32"), 54 + 12 + 4 + 1 + 14 + 1, 0.25f, 1.0f, "3e800000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadSource(c.source);
        const QByteArray out = ReadFileBytes(Save({c.value}, c.gain));
        // headerSize skips to the first sample: 44 for WAV, 54 for AIFF (FORM 12 + COMM 26 + SSND
        // 16).
        EXPECT_EQ(out.mid(c.headerSize).toHex(), c.bytes);
        // x32f holds the written sample's value after the NaN mapping, the gain and the clamp.
        EXPECT_EQ(Module1.x32f, std::isnan(c.value) ? 0.0f : std::clamp(c.value * c.gain, -1.0f, 1.0f));
    }
}

// Loading and then saving at gain 1 must give back every loaded code: all 256 8-bit bytes, every
// seventh 16-bit code plus 32767, and 24-bit values around zero, at the extremes and around the
// cap.
TEST_F(SoundFileWrite, LoadedCodesComeBackUnchangedAtGainOne) {
    ByteWriter codes8(true);
    for (int u = 0; u < 256; ++u) codes8.U8(u);
    ByteWriter codes16(false);
    for (int s = -32768; s < 32768; s += 7) codes16.I16(s);
    codes16.I16(32767);
    const std::vector<int> values24 = {-8388608, -8388607, -1,      0,       1,      123456,
                                       -654321,  8388351,  8388352, 8388353, 8388607};
    ByteWriter codes24(true);
    for (int v : values24) codes24.I24(v);
    ByteWriter codes24be(false);
    for (int v : values24) codes24be.I24(v);
    QByteArray capped24, capped24be;
    {
        ByteWriter le(true), be(false);
        for (int v : values24)
            le.I24(std::min(v, samplecodec::kMax24BitWritten)), be.I24(std::min(v, samplecodec::kMax24BitWritten));
        capped24 = le.data;
        capped24be = be.data;
    }
    struct Case {
        const char* name;
        QByteArray source;
        int headerSize;
        QByteArray data;
        QByteArray expected;
    } cases[] = {
        {"WAV 8-bit, every code", WavAt100Hz(8, codes8.data), 44, codes8.data, codes8.data},
        {"AIFF 8-bit, every code", AiffAt100Hz(8, codes8.data), 54, codes8.data, codes8.data},
        {"AIFF 16-bit", AiffAt100Hz(16, codes16.data), 54, codes16.data, codes16.data},
        {"WAV 24-bit, capped at the top", WavAt100Hz(24, codes24.data), 44, codes24.data, capped24},
        {"AIFF 24-bit, capped at the top", AiffAt100Hz(24, codes24be.data), 54, codes24be.data, capped24be},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadSource(c.source);
        // SourceSamples returns the loaded floats, so this saves exactly what was read.
        const QByteArray out = ReadFileBytes(Save(SourceSamples()));
        EXPECT_EQ(out.mid(c.headerSize).toHex(), c.expected.toHex());
    }
}

// An odd count of 8-bit samples is written without a pad byte. The WAV has data size 1001 and RIFF
// size 1037; the AIFF has an SSND of 1001 + 8 and a FORM of that plus 38.
TEST_F(SoundFileWrite, EightBitSampleDataOfOddLengthHasNoPadByte) {
    LoadSource(SilentWav(8));
    QByteArray out = ReadFileBytes(Save(std::vector<float>(1001, 0.0f)));
    EXPECT_EQ(out.size(), 44 + 1001);
    EXPECT_EQ(le32(out, 4), 1001 + 36);
    EXPECT_EQ(le32(out, 40), 1001);

    LoadSource(SilentAiff(8));
    out = ReadFileBytes(Save(std::vector<float>(1001, 0.0f)));
    EXPECT_EQ(out.size(), 54 + 1001);
    EXPECT_EQ(be32(out, 4), 1001 + 8 + 38);
    EXPECT_EQ(be32(out, 42), 1001 + 8);
}

TEST_F(SoundFileWrite, ACompletedWriteReportsItsPathAndClearsTheDestination) {
    LoadSource(SilentWav(16));
    const QString path = Save(std::vector<float>(10, 0.0f), 1.0f, "done.wav");
    // The completion dialog names the destination path after two carriage returns.
    EXPECT_EQ(Messages(), QStringList{"Done! Processed file saved to...\r\r" + path});
    // ff is reset after a completed write, unlike after a failed one.
    EXPECT_FALSE(Module1.ff);
    EXPECT_EQ(window.button_Save.history, QStringList{"100%"});
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(SoundFileWrite, AnExistingFileIsReplaced) {
    LoadSource(SilentWav(16));
    ASSERT_TRUE(WriteFileBytes(dir.Path("out"), QByteArray(100000, 'x')));
    const QByteArray out = ReadFileBytes(Save(std::vector<float>(10, 0.0f)));
    // The 100000-byte file is truncated; only the 64 bytes of a 10-sample write remain.
    EXPECT_EQ(out.size(), 44 + 20);
}

// The bar continues from progbar, adding progbarstep × samples written / destlen every 50000
// samples. From 50 with step 50 the points are 62.5, 75, 87.5 and 100, shown as 63%, 75%, 88% and
// 100%.
TEST_F(SoundFileWrite, ProgressEvery50000SamplesContinuesTheBar) {
    struct Case {
        double start;
        double step;
        QStringList captions;
    } cases[] = {
        {0.0, 100.0, {"25%", "50%", "75%", "100%"}},
        {50.0, 50.0, {"63%", "75%", "88%", "100%"}},
    };
    LoadSource(SilentWav(16));
    for (const auto& c : cases) {
        PrepareSave(std::vector<float>(200000, 0.0f));
        Module1.progbar = c.start;
        Module1.progbarstep = c.step;
        SoundFile_Write();
        EXPECT_EQ(window.button_Save.history, c.captions);
        // progbarrate is the bar's advance per sample, step / 200000.
        EXPECT_DOUBLE_EQ(Module1.progbarrate, c.step / 200000);
    }
}

TEST_F(SoundFileWrite, ACancelDeletesThePartialFileWithoutAMessage) {
    LoadSource(SilentWav(16));
    // An older file sits at the destination; the cancelled write must leave no file there, old or
    // partial.
    ASSERT_TRUE(WriteFileBytes(dir.Path("out"), "an older file"));
    PrepareSave(std::vector<float>(100000, 0.0f));
    // 100000 samples reach the first 50000-sample progress point, where the cancel is taken before
    // any caption is shown.
    Module1.canceltask = true;
    SoundFile_Write();
    EXPECT_FALSE(QFileInfo::exists(dir.Path("out")));
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_FALSE(Module1.ff);
    EXPECT_FALSE(Module1.canceltask);
    EXPECT_TRUE(window.button_Save.history.isEmpty());
}

TEST_F(SoundFileWrite, AFailedWriteIsRaisedAndNeverReportedAsDone) {
    // A link to a device that is always full: the writes fail as on a full disk.
    for (std::size_t samples : {std::size_t{1000}, std::size_t{200000}}) {
        SCOPED_TRACE(samples);
        LoadSource(SilentWav(16));
        ASSERT_TRUE(QFile::link("/dev/full", dir.Path("full.wav")));
        PrepareSave(std::vector<float>(samples, 0.0f), 1.0f, "full.wav");
        try {
            SoundFile_Write();
            FAIL() << "no error raised";
        } catch (const platform::FrameworkError& error) {
            EXPECT_EQ(error.Number(), platform::error_number::kIO);
            EXPECT_EQ(FirstRoutine(error), "Module1.SoundFile_Write%%");
        }
        EXPECT_TRUE(Messages().isEmpty());
        EXPECT_FALSE(QFileInfo(dir.Path("full.wav")).isSymLink()) << "the partial file is deleted";
        // Only the link is removed; /dev/full itself remains.
        EXPECT_TRUE(QFileInfo::exists("/dev/full"));
        EXPECT_TRUE(Module1.ff) << "kept until the next save dialog";
    }
}

TEST_F(SoundFileWrite, ADestinationThatCannotBeCreatedIsRaisedAndNothingIsWritten) {
    LoadSource(SilentWav(16));
    struct Case {
        const char* name;
        QString path;
    } cases[] = {
        {"a folder that does not exist", dir.Path("missing/out.wav")},
        {"a folder in the way", dir.Path("folder")},
    };
    // The folder is made after the cases are built. The second path names it, so opening it as a
    // file fails.
    QDir(dir.Root()).mkdir("folder");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareSave(std::vector<float>(10, 0.0f));
        Module1.ff = platform::FileRef::FromQString(c.path);
        try {
            SoundFile_Write();
            FAIL() << "no error raised";
        } catch (const platform::FrameworkError& error) {
            EXPECT_EQ(FirstRoutine(error), "Module1.SoundFile_Write%%");
        }
        EXPECT_TRUE(Messages().isEmpty());
        // The failed open must not create the missing parent folder.
        EXPECT_FALSE(QFileInfo(dir.Path("missing")).exists());
    }
    EXPECT_TRUE(QFileInfo(dir.Path("folder")).isDir()) << "what could not be opened is not deleted";
}

TEST_F(SoundFileWrite, WithoutADestinationOrASoundNothingIsWritten) {
    // Right after Module1_Reset nothing has been loaded, and the write raises without creating the
    // file.
    PrepareSave(std::vector<float>(10, 0.0f));
    EXPECT_THROW(SoundFile_Write(), platform::FrameworkError) << "no sound was ever loaded";
    EXPECT_FALSE(QFileInfo::exists(dir.Path("out")));

    LoadSource(SilentWav(16));
    PrepareSave(std::vector<float>(10, 0.0f));
    // With a loaded source but y reset, the write also raises before creating the file.
    Module1.y.reset();
    EXPECT_THROW(SoundFile_Write(), platform::FrameworkError);
    EXPECT_FALSE(QFileInfo::exists(dir.Path("out")));
    // With ff reset as well, the error is a nil-object one raised in SoundFile_Write itself.
    Module1.ff.reset();
    try {
        SoundFile_Write();
        FAIL() << "no error raised";
    } catch (const platform::FrameworkError& error) {
        EXPECT_EQ(error.Number(), platform::error_number::kNilObject);
        EXPECT_EQ(FirstRoutine(error), "Module1.SoundFile_Write%%");
    }
}
