/*
 * Drives ReadHeader_Wave over RIFF files that WavFile builds from a WavLayout, changing one field
 * per case. A refusal must show exactly one message, leave Module1.openfile empty and leave
 * staticText4 untouched. An accepted file must fill wave1 to wave3 and float32, record the format
 * tag the reader settles on, and leave the little-endian stream at the first sample. It must also
 * enable staticText4 and write the six-line text with the path in its help tag.
 */
#include "SoundFileTestFixture.h"
#include "audiofile/HeaderCommon.h"

// ReadHeader_Wave over small hand-made files.

namespace {

// 0.1 s of 16-bit mono silence at 100 Hz: long enough to be accepted.
QByteArray tenFrames(int bytesPerFrame = 2) { return QByteArray(10 * bytesPerFrame, '\0'); }

// Ten 16-bit mono frames at 100 Hz give 0.1 s, above the 40 ms floor, so each case fails only for
// the field it changes.
WavLayout mono16() {
    WavLayout s;
    s.sampleRate = 100;
    s.data = tenFrames();
    return s;
}

// Takes the layout by value and returns the changed copy, so the base is never shared between
// cases.
WavLayout with(WavLayout s, const std::function<void(WavLayout&)>& change) {
    change(s);
    return s;
}

const QString kBitDepth12 = "File is 12-bit! Only 8/16/24/32-bit files are currently supported!";
const QString kBitDepth20 = "File is 20-bit! Only 8/16/24/32-bit files are currently supported!";

}  // namespace

class ReadHeaderWave : public SoundFileTest {};

// Only a missing RIFF tag has its own message. Tag 3 is refused below 32 bits, any other non-PCM
// tag at 8 bits is refused, and the extensible tag -2 is refused at 24 bits with a short fmt
// chunk. An extensible float sub-format at 24 bits is refused too. 788 bytes at 10000 Hz is 394
// frames, or 39.4 ms, so it is too small. Where one rate field is zeroed, the other is pinned to
// its value for 100 Hz 16-bit mono (byte rate 200, block align 2), so only the named field is out
// of range.
TEST_F(ReadHeaderWave, EachRefusalShowsItsMessageAndClosesTheStream) {
    QByteArray notRiff = WavFile(mono16());
    notRiff.replace(0, 4, "RIFX");
    QByteArray notWave = WavFile(mono16());
    notWave.replace(8, 4, "AVI ");
    QByteArray noFmt = WavFile(mono16());
    noFmt.replace(12, 4, "fmx ");
    QByteArray noData = WavFile(mono16());
    noData.replace(noData.indexOf("data"), 4, "dat?");

    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"not RIFF", notRiff, "Not a valid WAVE file!"},
        {"not WAVE", notWave, soundfile::kHeaderNotExpected},
        {"12 bytes", QByteArray("RIFF\4\0\0\0WAVE", 12), soundfile::kHeaderNotExpected},
        {"15 bytes", QByteArray("RIFF\4\0\0\0WAVEfmt", 15), soundfile::kHeaderNotExpected},
        {"no fmt chunk", noFmt, soundfile::kHeaderNotExpected},
        {"three channels", WavFile(with(mono16(), [](WavLayout& s) { s.channels = 3; })), soundfile::kTooManyChannels},
        {"12-bit", WavFile(with(mono16(), [](WavLayout& s) { s.bits = 12; })), kBitDepth12},
        {"20-bit", WavFile(with(mono16(), [](WavLayout& s) { s.bits = 20; })), kBitDepth20},
        {"float tag at 16 bits", WavFile(with(mono16(), [](WavLayout& s) { s.formatTag = 3; })),
         soundfile::kCompressedData},
        {"mu-law tag at 8 bits",
         WavFile(with(mono16(), [](WavLayout& s) { s.formatTag = 7, s.bits = 8, s.data = tenFrames(1); })),
         soundfile::kCompressedData},
        {"extensible tag with a short fmt chunk at 24 bits",
         WavFile(with(mono16(), [](WavLayout& s) { s.formatTag = -2, s.bits = 24, s.data = tenFrames(3); })),
         soundfile::kCompressedData},
        {"extensible float at 24 bits",
         WavFile(with(mono16(),
                      [](WavLayout& s) {
                          // In the accepted cases, the first ExtensibleExtra argument becomes
                          // AudioFormat: 1 reads as integer and 3 as float.
                          s.formatTag = -2, s.bits = 24, s.fmtSize = 40, s.fmtExtra = ExtensibleExtra(3, 24);
                          s.data = tenFrames(3);
                      })),
         soundfile::kCompressedData},
        {"no data chunk", noData, soundfile::kAudioDataNotFound},
        {"39 ms", WavFile(with(mono16(), [](WavLayout& s) { s.sampleRate = 10000, s.data = QByteArray(788, 0); })),
         soundfile::kTooSmall},
        {"byte rate 0", WavFile(with(mono16(), [](WavLayout& s) { s.byteRate = 0; })), soundfile::kHeaderNotExpected},
        {"negative byte rate", WavFile(with(mono16(), [](WavLayout& s) { s.byteRate = -200; })),
         soundfile::kHeaderNotExpected},
        {"block align 0", WavFile(with(mono16(), [](WavLayout& s) { s.blockAlign = 0, s.byteRate = 200; })),
         soundfile::kHeaderNotExpected},
        {"sample rate 0", WavFile(with(mono16(), [](WavLayout& s) { s.sampleRate = 0, s.byteRate = 200; })),
         soundfile::kHeaderNotExpected},
        {"no channels", WavFile(with(mono16(), [](WavLayout& s) { s.channels = 0, s.blockAlign = 2; })),
         soundfile::kHeaderNotExpected},
        {"negative channels", WavFile(with(mono16(), [](WavLayout& s) { s.channels = -1, s.blockAlign = 2; })),
         soundfile::kHeaderNotExpected},
    };
    // Messages and a sentinel text are reset on each pass, so each case sees only its own message
    // and any write to staticText4 shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->Messages.clear();
        window.staticText4.text = "untouched";
        Source("refused.wav", c.bytes);
        EXPECT_FALSE(ReadHeader_Wave());
        EXPECT_EQ(Messages(), QStringList{c.message});
        EXPECT_FALSE(Module1.openfile);
        EXPECT_EQ(window.staticText4.text, "untouched");
    }
}

// The refusal still holds right after a good read, so nothing left over from the earlier file
// decides the outcome.
TEST_F(ReadHeaderWave, AShortFileIsRefusedAlsoRightAfterAGoodOne) {
    Source("good.wav", WavFile(mono16()));
    ASSERT_TRUE(ReadHeader_Wave());
    Source("short.wav", QByteArray("RIFF\4\0\0\0WAVEfm", 14));
    EXPECT_FALSE(ReadHeader_Wave());
    EXPECT_EQ(Messages(), QStringList{soundfile::kHeaderNotExpected});
}

// Stereo 24-bit at 100 Hz gives a block align of 6, a byte rate of 600 and 60 data bytes for ten
// frames. The stream stops at 44 bytes: the 12-byte RIFF header, 8 + 16 for fmt, and the 8-byte
// data header. That is where the leading 0x01 sits.
TEST_F(ReadHeaderWave, FillsTheRecordsAndLeavesTheStreamAtTheFirstSample) {
    WavLayout layout = mono16();
    layout.channels = 2;
    layout.bits = 24;
    layout.data = QByteArray::fromHex("010203") + tenFrames(6).mid(3);
    const QByteArray bytes = WavFile(layout);
    Source("stereo24.wav", bytes);

    ASSERT_TRUE(ReadHeader_Wave());
    EXPECT_TRUE(Messages().isEmpty());
    const auto& m = Module1;
    EXPECT_EQ(m.wave1.ChunkId, "RIFF");
    EXPECT_EQ(m.wave1.ChunkSize, bytes.size() - 8);
    EXPECT_EQ(m.wave1.Format, "WAVE");
    EXPECT_EQ(m.wave2.SubchunkId, "fmt ");
    EXPECT_EQ(m.wave2.Subchunk1Size, 16);
    EXPECT_EQ(m.wave2.AudioFormat, 1);
    EXPECT_EQ(m.wave2.NumChannels, 2);
    EXPECT_EQ(m.wave2.SampleRate, 100);
    EXPECT_EQ(m.wave2.ByteRate, 600);
    EXPECT_EQ(m.wave2.BlockAlign, 6);
    EXPECT_EQ(m.wave2.BitsPerSample, 24);
    EXPECT_EQ(m.wave3.SubchunkId, "data");
    EXPECT_EQ(m.wave3.Subchunk2Size, 60);
    EXPECT_FALSE(m.float32);
    ASSERT_TRUE(m.openfile);
    EXPECT_EQ(m.openfile->Position(), 44);
    EXPECT_TRUE(m.openfile->LittleEndian());
    EXPECT_EQ(m.openfile->ReadUInt8(), 0x01);
    EXPECT_TRUE(window.staticText4.enabled);
}

// 2 * 13230 bytes of 16-bit mono at 44100 Hz is 0.3 s. staticText4 is disabled first so that the
// reader visibly enables it.
TEST_F(ReadHeaderWave, ShowsTheSixLinesAndThePathForAMono16BitFile) {
    WavLayout layout = mono16();
    layout.sampleRate = 44100;
    layout.data = QByteArray(2 * 13230, '\0');  // 0.3 s
    const QString path = Source("voice.wav", WavFile(layout));
    window.staticText4.enabled = false;

    ASSERT_TRUE(ReadHeader_Wave());
    EXPECT_TRUE(window.staticText4.enabled);
    EXPECT_EQ(window.staticText4.text,
              "File Name: voice.wav\nFormat: WAVE\nBit Resolution: 16-bit\nSample Rate: 44.1 kHz\n"
              "Channels: 1 (Mono)\nDuration: 300 ms");
    EXPECT_EQ(window.staticText4.helpTag, "FILE [" + path + "]");
}

// Bytes past the 16 fmt fields are skipped. An extensible tag with a full chunk is replaced by its
// sub-format, and Subchunk1Size is then stored as 18, not 40. With a short chunk at 32 bits, the
// -2 tag is kept and treated as float, as is any other tag at 32 bits. A declared size of 14 is
// accepted and stored as given.
TEST_F(ReadHeaderWave, FormatTagsAndFmtSizesThatAreAccepted) {
    struct Case {
        const char* name;
        WavLayout layout;
        std::int16_t audioFormat;
        bool float32;
        std::int32_t subchunk1Size;
    } cases[] = {
        {"PCM with an 18-byte fmt chunk", with(mono16(), [](WavLayout& s) { s.fmtSize = 18; }), 1, false, 18},
        {"float with an 18-byte fmt chunk",
         with(mono16(), [](WavLayout& s) { s.fmtSize = 18, s.formatTag = 3, s.bits = 32, s.data = tenFrames(4); }), 3,
         true, 18},
        {"extensible integer at 24 bits",
         with(mono16(),
              [](WavLayout& s) {
                  s.formatTag = -2, s.bits = 24, s.fmtSize = 40, s.fmtExtra = ExtensibleExtra(1, 24);
                  s.data = tenFrames(3);
              }),
         1, false, 18},
        {"extensible integer at 32 bits",
         with(mono16(),
              [](WavLayout& s) {
                  s.formatTag = -2, s.bits = 32, s.fmtSize = 40, s.fmtExtra = ExtensibleExtra(1, 32);
                  s.data = tenFrames(4);
              }),
         1, false, 18},
        {"extensible float at 32 bits",
         with(mono16(),
              [](WavLayout& s) {
                  s.formatTag = -2, s.bits = 32, s.fmtSize = 40, s.fmtExtra = ExtensibleExtra(3, 32);
                  s.data = tenFrames(4);
              }),
         3, true, 18},
        {"extensible integer at 16 bits",
         with(mono16(), [](WavLayout& s) { s.formatTag = -2, s.fmtSize = 40, s.fmtExtra = ExtensibleExtra(1, 16); }), 1,
         false, 18},
        {"extensible tag with a short fmt chunk at 32 bits: float",
         with(mono16(), [](WavLayout& s) { s.formatTag = -2, s.bits = 32, s.data = tenFrames(4); }), -2, true, 16},
        {"any other tag at 32 bits: float",
         with(mono16(), [](WavLayout& s) { s.formatTag = 7, s.bits = 32, s.data = tenFrames(4); }), 7, true, 16},
        {"a fmt chunk declared shorter than its fields", with(mono16(), [](WavLayout& s) { s.fmtSize = 14; }), 1, false,
         14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Source("accepted.wav", WavFile(c.layout));
        ASSERT_TRUE(ReadHeader_Wave());
        EXPECT_EQ(Module1.wave2.AudioFormat, c.audioFormat);
        EXPECT_EQ(Module1.float32, c.float32);
        EXPECT_EQ(Module1.wave2.Subchunk1Size, c.subchunk1Size);
        // Equal remaining length and data size show the stream sits on the first sample whatever
        // the fmt size was.
        EXPECT_EQ(Module1.wave3.Subchunk2Size, c.layout.data.size()) << "the extra fmt bytes were passed over";
        EXPECT_EQ(Module1.openfile->Length() - Module1.openfile->Position(), c.layout.data.size());
    }
}

// The reader takes the first "data" tag in the file, even one nested inside a LIST chunk. So it
// reports size 200 and stops just after that tag, on "abcd", not on the real data chunk.
TEST_F(ReadHeaderWave, TheFirstDataTagCountsEvenInsideAListChunk) {
    WavLayout layout = mono16();
    ByteWriter list(true);
    list.Tag("LIST").I32(16).Tag("INFO").Tag("data").I32(200).Tag("abcd");
    layout.beforeData = list.data;
    const QByteArray bytes = WavFile(layout);
    Source("list.wav", bytes);

    ASSERT_TRUE(ReadHeader_Wave());
    const auto inList = bytes.indexOf("data");
    EXPECT_LT(inList, bytes.lastIndexOf("data"));
    EXPECT_EQ(Module1.wave3.Subchunk2Size, 200);
    EXPECT_EQ(Module1.openfile->Position(), inList + 8);
    EXPECT_EQ(Module1.openfile->ReadTag(), "abcd");
}

// A missing file raises an I/O FrameworkError that names the WAVE reader. No stream is kept and no
// message is shown.
TEST_F(ReadHeaderWave, AFileThatCannotBeOpenedRaisesAnErrorNamingTheReader) {
    Module1.f = platform::FileRef::FromQString(dir.Path("missing.wav"));
    try {
        ReadHeader_Wave();
        FAIL() << "no error raised";
    } catch (const platform::FrameworkError& error) {
        EXPECT_EQ(error.Number(), platform::error_number::kIO);
        EXPECT_EQ(FirstRoutine(error), "Module1.ReadHeader_Wave%b%");
    }
    EXPECT_FALSE(Module1.openfile);
    EXPECT_TRUE(Messages().isEmpty());
}
