/*
 * Drives SoundFile_Read over WAV and AIFF sources written to the test's folder, then checks what
 * the load leaves in Module1: the sample count, the float samples in x, the running peak, the Open
 * button's captions, and whether x and openfile end up cleared. The local helpers build files at
 * 100 Hz padded to ten frames, so most cases expect a sourcelen of 10 and compare only the first
 * samples. Cases run in loops under SCOPED_TRACE. Only SetUp and TearDown reset Module1, so state
 * such as sourcepeak carries from one load to the next within a test.
 */
#include "SoundFileTestFixture.h"
#include "audiofile/HeaderCommon.h"

#include <QFile>
#include <cmath>
#include <limits>
#include <sys/stat.h>

// SoundFile_Read: the choice of reader, the conversion of every sample
// coding, progress, cancel and the failure exits.

namespace {

// Files at 100 Hz, so that four frames already make the 40 ms the program
// needs; codes are padded with silence-coded frames to ten frames.
QByteArray padded(QByteArray codes, int bytesPerFrame) {
    while (codes.size() < 10 * bytesPerFrame) codes.append(QByteArray(bytesPerFrame, '\0'));
    return codes;
}

// Mono WAV at 100 Hz. bits / 8 is the sample width and, with one channel, also the frame width
// handed to padded, so 16-bit codes are padded to 20 bytes.
QByteArray wav(std::int16_t bits, std::int16_t tag, const QByteArray& codes) {
    WavLayout s;
    s.sampleRate = 100;
    s.bits = bits;
    s.formatTag = tag;
    s.data = padded(codes, bits / 8);
    return WavFile(s);
}

// Mono AIFF at 100 Hz. Passing a compression type switches the layout to AIFF-C and stores that
// type; without one, a plain AIFF is built.
QByteArray aiff(std::int16_t bits, const QByteArray& codes, const char* compression = nullptr) {
    AiffLayout s;
    s.sampleRate = 100;
    s.bits = bits;
    s.data = padded(codes, bits / 8);
    if (compression) {
        s.aifc = true;
        s.compressionType = compression;
    }
    return AiffFile(s);
}

// Packs integers little-endian for WAV data. Width 2 writes I16, width 3 writes I24 and any other
// width writes I32, so le({1 << 20}, 4) gives the bytes 00 00 10 00.
QByteArray le(std::initializer_list<long long> values, int bytes) {
    ByteWriter w(true);
    for (long long v : values)
        bytes == 2 ? w.I16(static_cast<int>(v)) : bytes == 3 ? w.I24(static_cast<int>(v)) : w.I32(v);
    return w.data;
}
// Big-endian twin of le, for AIFF data.
QByteArray be(std::initializer_list<long long> values, int bytes) {
    ByteWriter w(false);
    for (long long v : values)
        bytes == 2 ? w.I16(static_cast<int>(v)) : bytes == 3 ? w.I24(static_cast<int>(v)) : w.I32(v);
    return w.data;
}
// IEEE floats in the chosen byte order, for WAV format tag 3 and AIFF-C fl32 data.
QByteArray floats(std::initializer_list<float> values, bool little) {
    ByteWriter w(little);
    for (float v : values) w.F32(v);
    return w.data;
}

// Narrows a double formula to float, so EXPECT_EQ compares the exact value the loader stores, e.g.
// q(0.5 / 32767.5) for the 16-bit code 0.
float q(double v) { return static_cast<float>(v); }

// A 16-bit mono WAV file at 44100 Hz of the given number of samples, each
// coded 1000.
QByteArray long16(std::int32_t samples) {
    WavLayout s;
    ByteWriter w(true);
    // Every sample is the code 1000, which loads as (1000 + 0.5) / 32767.5; the cancel test
    // expects that value as its peak.
    for (std::int32_t i = 0; i < samples; ++i) w.I16(1000);
    s.data = w.data;
    return WavFile(s);
}

}  // namespace

class SoundFileRead : public SoundFileTest {};

// Each loader maps a code c of n bits to (c + 0.5) / (2^(n-1) - 0.5). The lowest code gives
// exactly -1.0, the highest exactly +1.0, and 0 gives a small positive value. 8-bit WAV first
// subtracts 128 from its unsigned byte, so 0x80 is the code 0. Float data passes through unscaled.
TEST_F(SoundFileRead, EveryCodingLoadsByItsFormula) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<float> expected;  // the first samples
    } cases[] = {
        {"WAV 16-bit", wav(16, 1, le({-32768, 0, 32767, -1}, 2)), {-1.0f, q(0.5 / 32767.5), 1.0f, q(-0.5 / 32767.5)}},
        {"AIFF 16-bit", aiff(16, be({-32768, 0, 32767}, 2)), {-1.0f, q(0.5 / 32767.5), 1.0f}},
        {"WAV 8-bit, offset codes",
         wav(8, 1, QByteArray::fromHex("0080ff7f")),
         {-1.0f, q(0.5 / 127.5), 1.0f, q(-0.5 / 127.5)}},
        {"AIFF 8-bit, signed codes",
         aiff(8, QByteArray::fromHex("807f00ff")),
         {-1.0f, 1.0f, q(0.5 / 127.5), q(-0.5 / 127.5)}},
        {"WAV 24-bit",
         wav(24, 1, QByteArray::fromHex("000080ffffffffff7f000000")),
         {-1.0f, q(-0.5 / 8388607.5), 1.0f, q(0.5 / 8388607.5)}},
        {"AIFF 24-bit",
         aiff(24, QByteArray::fromHex("800000ffffff7fffff000100")),
         {-1.0f, q(-0.5 / 8388607.5), 1.0f, q(256.5 / 8388607.5)}},
        {"WAV 32-bit integer",
         wav(32, 1, le({-2147483648LL, 0, 2147483647, 1 << 20}, 4)),
         {-1.0f, q(0.5 / 2147483647.5), 1.0f, q(1048576.5 / 2147483647.5)}},
        {"AIFF-C NONE 32-bit integer", aiff(32, be({-2147483648LL, 2147483647}, 4), "NONE"), {-1.0f, 1.0f}},
        {"WAV float, unscaled and unclipped", wav(32, 3, floats({1.5f, -2.0f, 0.25f}, true)), {1.5f, -2.0f, 0.25f}},
        {"AIFF-C fl32", aiff(32, floats({-0.125f, 3.0f}, false), "fl32"), {-0.125f, 3.0f}},
        {"AIFF-C fl32 at 16 bits reads 16-bit codes", aiff(16, be({32767, -32768}, 2), "fl32"), {1.0f, -1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Source("codes", c.bytes);
        ASSERT_TRUE(SoundFile_Read());
        // Padding brings every file to ten frames, so even a short code list yields sourcelen 10.
        ASSERT_EQ(Module1.sourcelen, 10);
        const auto samples = LoadedSamples();
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(samples[i], c.expected[i]) << "sample " << i;
        // The load must not read beyond the file's data.
        EXPECT_FALSE(Module1.openfile->ReadPastEnd());
    }
    // sourcepeak is not reset between the cases. The AIFF-C fl32 value 3.0 beats the WAV float
    // -2.0 and every integer code, whose magnitudes are at most 1.0.
    EXPECT_EQ(Module1.sourcepeak, 3.0f) << "the largest magnitude of all the loads";
}

TEST_F(SoundFileRead, StereoKeepsTheFileOrderAndCountsBothChannels) {
    WavLayout s;
    s.sampleRate = 100;
    s.channels = 2;
    // Frames are four bytes wide. Padding to ten frames gives 40 bytes, which load as 20
    // interleaved samples, 80 bytes of floats in x.
    s.data = padded(le({-32768, 32767, 0, -1}, 2), 4);
    Source("stereo.wav", WavFile(s));
    ASSERT_TRUE(SoundFile_Read());
    EXPECT_TRUE(Module1.wavfile);
    EXPECT_EQ(Module1.sourcelen, 20);
    EXPECT_EQ(Module1.x->Size(), 80u);
    const auto samples = LoadedSamples();
    // Samples stay interleaved as in the file: left -32768, right 32767, then 0 and -1 from the
    // second frame, so index 3 holds the code -1.
    EXPECT_EQ(samples[0], -1.0f);
    EXPECT_EQ(samples[1], 1.0f);
    EXPECT_EQ(samples[3], q(-0.5 / 32767.5));
    // A completed load ends on the 100% caption even when no progress point was passed.
    EXPECT_EQ(window.button_Open.text, "OPENING... 100%");
    ASSERT_TRUE(Module1.openfile) << "closed but still set";
}

TEST_F(SoundFileRead, TheSourcePeakOnlyRises) {
    Source("loud.wav", wav(16, 1, le({-32768}, 2)));
    ASSERT_TRUE(SoundFile_Read());
    EXPECT_EQ(Module1.sourcepeak, 1.0f);
    Source("quiet.wav", wav(16, 1, le({100}, 2)));
    ASSERT_TRUE(SoundFile_Read());
    EXPECT_EQ(Module1.sourcepeak, 1.0f);
}

TEST_F(SoundFileRead, FilesOfNeitherTypeFailWithoutAMessage) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString chunkId;
    } cases[] = {
        {"another container", QByteArray("OggS\0\0\0\0\0\0\0\0", 12), "OggS"},
        {"two bytes", "ab", "ab"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // x holds a buffer beforehand, so the failed load's reset of it to null can be seen.
        Module1.x = platform::NewSampleBuffer(4);
        Source("other", c.bytes);
        EXPECT_FALSE(SoundFile_Read());
        EXPECT_TRUE(Messages().isEmpty());
        EXPECT_FALSE(Module1.x);
        EXPECT_FALSE(Module1.openfile);
        // ChunkId keeps the bytes read from the start of the file, up to four, so the two-byte
        // file leaves "ab".
        EXPECT_EQ(Module1.wave1.ChunkId, c.chunkId);
    }
}

TEST_F(SoundFileRead, AHeaderFaultLeavesNoStreamAndNoSound) {
    Source("three.wav", WavFile([] {
               WavLayout s;
               s.channels = 3;
               s.data = QByteArray(600, 0);
               return s;
           }()));
    // x holds a buffer beforehand, so its reset by the refused header is observable.
    Module1.x = platform::NewSampleBuffer(4);
    EXPECT_FALSE(SoundFile_Read());
    EXPECT_EQ(Messages(), QStringList{soundfile::kTooManyChannels});
    EXPECT_FALSE(Module1.x);
    EXPECT_FALSE(Module1.openfile);
    EXPECT_TRUE(Module1.wavfile) << "set before the WAV reader ran";
}

// interval 200000 and progbarstep 100 turn each progress point into a rounded percentage of the
// load; 200000 of 300000 samples is 66.7, shown as 67%. The first point lies past sample 200001: a
// 200001-sample load shows only the closing 100%, while 200002 samples show a point that rounds to
// 100% before it.
TEST_F(SoundFileRead, ProgressPointsFallEvery200000Samples) {
    struct Case {
        std::int32_t samples;
        QStringList captions;
    } cases[] = {
        {1000000, {"OPENING... 20%", "OPENING... 40%", "OPENING... 60%", "OPENING... 80%", "OPENING... 100%"}},
        {300000, {"OPENING... 67%", "OPENING... 100%"}},
        {200002, {"OPENING... 100%", "OPENING... 100%"}},
        {200001, {"OPENING... 100%"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samples);
        // window outlives the loop, so its caption history is cleared for each case.
        window.button_Open.history.clear();
        Source("long.wav", long16(c.samples));
        ASSERT_TRUE(SoundFile_Read());
        EXPECT_EQ(window.button_Open.history, c.captions);
        EXPECT_EQ(Module1.interval, 200000);
        EXPECT_EQ(Module1.progbarstep, 100.0);
    }
}

// The cancel flag is looked at on reaching a progress point, before any caption is set. With
// 300000 samples the first point stops the load, which returns false and leaves x and openfile
// cleared.
TEST_F(SoundFileRead, ACancelIsHonouredAtTheFirstProgressPoint) {
    Source("long.wav", long16(300000));
    Module1.canceltask = true;
    EXPECT_FALSE(SoundFile_Read());
    EXPECT_FALSE(Module1.canceltask) << "cleared by the loader that honoured it";
    EXPECT_FALSE(Module1.x);
    EXPECT_FALSE(Module1.openfile);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_TRUE(window.button_Open.history.isEmpty());
    EXPECT_EQ(Module1.sourcepeak, q(1000.5 / 32767.5)) << "raised by the samples converted before the cancel";
}

// With 200001 samples no progress point is reached, so the pending cancel is never looked at and
// the load completes with the flag still set.
TEST_F(SoundFileRead, ACancelDuringALoadTooShortForAProgressPointStaysPending) {
    Source("short.wav", long16(200001));
    Module1.canceltask = true;
    EXPECT_TRUE(SoundFile_Read());
    EXPECT_TRUE(Module1.canceltask);
    EXPECT_EQ(Module1.sourcelen, 200001);
}

TEST_F(SoundFileRead, DataShorterThanTheHeaderPromisesLoadsAsSilenceAfterItsEnd) {
    WavLayout w;
    w.sampleRate = 100;
    w.bits = 8;
    w.data = QByteArray::fromHex("ff00ff");  // 8-bit: a zero byte would be -1.0
    // dataSize 100 exceeds the three bytes present. sourcelen follows the header, and the 97
    // missing samples load as 0.0, not as the -1.0 a zero byte would give.
    w.dataSize = 100;
    AiffLayout a;
    a.sampleRate = 100;
    a.bits = 24;
    a.channels = 2;
    a.data = QByteArray::fromHex("7fffff800000ffff");  // two samples and part of a third
    // 50 frames of two channels promise 100 samples. The two-byte tail of a third sample is not
    // decoded and loads as 0.0 like the rest.
    a.frames = 50;
    struct Case {
        const char* name;
        QByteArray bytes;
        std::int32_t samples;
        std::vector<float> start;
    } cases[] = {
        {"WAV 8-bit", WavFile(w), 100, {1.0f, -1.0f, 1.0f}},
        {"AIFF 24-bit stereo", AiffFile(a), 100, {1.0f, -1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Source("cut", c.bytes);
        ASSERT_TRUE(SoundFile_Read());
        ASSERT_EQ(Module1.sourcelen, c.samples);
        const auto samples = LoadedSamples();
        for (std::size_t i = 0; i < samples.size(); ++i)
            EXPECT_EQ(samples[i], i < c.start.size() ? c.start[i] : 0.0f) << "sample " << i;
    }
}

TEST_F(SoundFileRead, ABlockAlignLargerThanAFrameCountsFramesButReadsBackToBack) {
    WavLayout s;
    s.sampleRate = 100;
    s.blockAlign = 4;  // mono 16-bit: frames of two bytes
    s.byteRate = 400;
    s.data = padded(le({32767, -32768, 0}, 2), 4);  // 40 bytes: 10 "frames"
    Source("wide.wav", WavFile(s));
    ASSERT_TRUE(SoundFile_Read());
    // sourcelen is the data size over blockAlign, 40 / 4 = 10, yet samples are read two bytes
    // apart, so 32767 and -32768 land at indexes 0 and 1.
    EXPECT_EQ(Module1.sourcelen, 10);
    const auto samples = LoadedSamples();
    EXPECT_EQ(samples[0], 1.0f);
    EXPECT_EQ(samples[1], -1.0f);
}

TEST_F(SoundFileRead, ASoundOf2To29SamplesOrMoreIsRefusedAsTooLarge) {
    WavLayout w;
    w.data = QByteArray(20000, '\0');
    w.dataSize = 1 << 30;  // 2^29 16-bit samples promised
    AiffLayout a;
    a.channels = 2;
    a.data = QByteArray(20000, '\0');
    a.frames = 1 << 28;  // 2^29 samples in two channels
    // Both files promise 2^29 samples: the WAV as 2^30 bytes of 16-bit codes, the AIFF as 2^28
    // stereo frames. The refusal follows the header's count, not the 20000 bytes present.
    for (const QByteArray& bytes : {WavFile(w), AiffFile(a)}) {
        dialogs->Messages.clear();
        Source("huge", bytes);
        EXPECT_FALSE(SoundFile_Read());
        EXPECT_EQ(Messages(), QStringList{"File is too large to process!"});
        EXPECT_FALSE(Module1.x);
        EXPECT_FALSE(Module1.openfile);
    }
}

TEST_F(SoundFileRead, AHeaderWithTimeButNoWholeFrameIsRefusedAsTooSmall) {
    WavLayout s;
    s.byteRate = 1;    // two bytes last two seconds ...
    s.blockAlign = 4;  // ... but hold no frame of four bytes
    s.data = QByteArray(2, '\0');
    Source("nothing.wav", WavFile(s));
    EXPECT_FALSE(SoundFile_Read());
    EXPECT_EQ(Messages(), QStringList{soundfile::kTooSmall});
    EXPECT_FALSE(Module1.x);
}

TEST_F(SoundFileRead, AFileThatCannotBeOpenedRaisesAnErrorAndLeavesNothingLoaded) {
    // A named pipe with no writer would hold the window until one came.
    const QString pipe = dir.Path("x.wav");
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    // Three paths that cannot be read as a sound file: a missing name, the test folder itself and
    // the pipe.
    for (const QString& path : {dir.Path("missing.wav"), dir.Root(), pipe}) {
        SCOPED_TRACE(path.toStdString());
        Module1.f = platform::FileRef::FromQString(path);
        // x gets a fresh buffer each round, so its reset by the failing read can be seen.
        Module1.x = platform::NewSampleBuffer(4);
        try {
            SoundFile_Read();
            FAIL() << "no error raised";
        } catch (const platform::FrameworkError& error) {
            EXPECT_EQ(error.Number(), platform::error_number::kIO);
            EXPECT_EQ(FirstRoutine(error), "Module1.SoundFile_Read%b%");
        }
        EXPECT_FALSE(Module1.openfile);
        EXPECT_FALSE(Module1.x);
        EXPECT_TRUE(Messages().isEmpty());
    }
}

TEST_F(SoundFileRead, WithoutAMainWindowTheErrorReachesTheCallerAndNothingStaysOpen) {
    Source("good.wav", wav(16, 1, le({1}, 2)));
    // With no main window registered, the WAV header reader raises kNilObject. The error must
    // still reach the caller, with openfile and x cleared.
    UnregisterMainWindow(&window);
    try {
        SoundFile_Read();
        FAIL() << "no error raised";
    } catch (const platform::FrameworkError& error) {
        EXPECT_EQ(error.Number(), platform::error_number::kNilObject);
        EXPECT_EQ(FirstRoutine(error), "Module1.ReadHeader_Wave%b%");
    }
    // Registered again so the window is back in place for the rest of the fixture.
    RegisterMainWindow(&window);
    EXPECT_FALSE(Module1.openfile);
    EXPECT_FALSE(Module1.x);
}
