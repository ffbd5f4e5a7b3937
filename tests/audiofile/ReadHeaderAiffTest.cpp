/*
 * Drives ReadHeader_Aiff over AIFF and AIFF-C files that AiffFile builds from an AiffLayout, one
 * field changed per case. A refusal must show exactly one message, leave Module1.openfile empty
 * and leave staticText4 untouched. An accepted file must fill the aiff1 to aiff4 records, wave2
 * and float32, and leave the big-endian stream at the first sample frame. It must also write the
 * six-line information text.
 */
#include "SoundFileTestFixture.h"
#include "audiofile/HeaderCommon.h"

// ReadHeader_Aiff over small hand-made AIFF and AIFF-C files.

namespace {

// Twenty zero bytes at 100 Hz give 0.1 s, comfortably above the 40 ms floor, so each case fails
// only for the field it changes.
AiffLayout mono16(bool aifc = false) {
    AiffLayout s;
    s.aifc = aifc;
    s.sampleRate = 100;
    s.data = QByteArray(20, '\0');  // 10 frames: 0.1 s
    return s;
}

// Takes the layout by value and returns the changed copy, so every case starts from a fresh base.
AiffLayout with(AiffLayout s, const std::function<void(AiffLayout&)>& change) {
    change(s);
    return s;
}

}  // namespace

class ReadHeaderAiff : public SoundFileTest {};

// Only a missing FORM tag has its own message; structural faults share kHeaderNotExpected. The 12-
// and 15-byte files end before a COMM chunk can be read. 788 bytes at 10000 Hz, 16-bit mono, is
// 394 frames, or 39.4 ms, which is too small. A rate of 0.5 decodes to 0 and a sign-set rate also
// decodes to 0, so both are refused. A negative frame count is judged too small rather than
// malformed.
TEST_F(ReadHeaderAiff, EachRefusalShowsItsMessageAndClosesTheStream) {
    QByteArray notForm = AiffFile(mono16());
    notForm.replace(0, 4, "RIFF");
    QByteArray notAiff = AiffFile(mono16());
    notAiff.replace(8, 4, "AIFX");
    QByteArray noComm = AiffFile(mono16());
    noComm.replace(noComm.indexOf("COMM"), 4, "COMT");
    QByteArray noSsnd = AiffFile(mono16());
    noSsnd.replace(noSsnd.indexOf("SSND"), 4, "SSNX");

    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"not FORM", notForm, "Not a valid AIFF file!"},
        {"neither AIFF nor AIFC", notAiff, soundfile::kHeaderNotExpected},
        {"12 bytes", QByteArray("FORM\4\0\0\0AIFF", 12), soundfile::kHeaderNotExpected},
        {"15 bytes", QByteArray("FORM\4\0\0\0AIFFCOM", 15), soundfile::kHeaderNotExpected},
        {"no COMM chunk", noComm, soundfile::kHeaderNotExpected},
        {"three channels", AiffFile(with(mono16(), [](AiffLayout& s) { s.channels = 3; })), soundfile::kTooManyChannels},
        {"12-bit", AiffFile(with(mono16(), [](AiffLayout& s) { s.bits = 12; })),
         "File is 12-bit! Only 8/16/24/32-bit files are currently supported!"},
        {"byte-swapped samples",
         AiffFile(with(mono16(true), [](AiffLayout& s) { s.compressionType = "sowt", s.compressionName = ""; })),
         soundfile::kCompressedData},
        {"mu-law", AiffFile(with(mono16(true), [](AiffLayout& s) { s.compressionType = "ulaw"; })),
         soundfile::kCompressedData},
        {"float spelt in mixed case", AiffFile(with(mono16(true), [](AiffLayout& s) { s.compressionType = "Fl32"; })),
         soundfile::kCompressedData},
        {"no SSND chunk", noSsnd, soundfile::kAudioDataNotFound},
        {"39 ms", AiffFile(with(mono16(), [](AiffLayout& s) { s.sampleRate = 10000, s.data = QByteArray(788, 0); })),
         soundfile::kTooSmall},
        {"a rate below 1 Hz", AiffFile(with(mono16(), [](AiffLayout& s) { s.sampleRate = 0.5; })),
         soundfile::kHeaderNotExpected},
        {"a negative rate",
         AiffFile(with(mono16(),
                       [](AiffLayout& s) {
                           Extended80 e = EncodeExtended80(44100);
                           e.exponentWord = static_cast<std::int16_t>(e.exponentWord | 0x8000);
                           s.rawRate = e;
                       })),
         soundfile::kHeaderNotExpected},
        {"no channels", AiffFile(with(mono16(), [](AiffLayout& s) { s.channels = 0, s.frames = 10; })),
         soundfile::kHeaderNotExpected},
        {"negative frame count", AiffFile(with(mono16(), [](AiffLayout& s) { s.frames = -1000; })), soundfile::kTooSmall},
    };
    // The message list and a sentinel text are reset on each pass, so each case sees only its own
    // message and any write to staticText4 shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->Messages.clear();
        window.staticText4.text = "untouched";
        Source("refused.aif", c.bytes);
        EXPECT_FALSE(ReadHeader_Aiff());
        EXPECT_EQ(Messages(), QStringList{c.message});
        EXPECT_FALSE(Module1.openfile);
        EXPECT_EQ(window.staticText4.text, "untouched");
    }
}

// The refusal still holds right after a good read, so nothing left over from the earlier file
// carries into this one.
TEST_F(ReadHeaderAiff, AShortFileIsRefusedAlsoRightAfterAGoodOne) {
    Source("good.aif", AiffFile(mono16()));
    ASSERT_TRUE(ReadHeader_Aiff());
    Source("short.aif", QByteArray("FORM\4\0\0\0AIFFCO", 14));
    EXPECT_FALSE(ReadHeader_Aiff());
    EXPECT_EQ(Messages(), QStringList{soundfile::kHeaderNotExpected});
}

// Two channels at 24 bits make 6-byte frames, so 6 * 2205 bytes is 2205 frames, or 100 ms at 22050
// Hz. The data starts with 0x7F so that the first byte read proves where the stream stopped.
TEST_F(ReadHeaderAiff, FillsTheRecordsAndLeavesTheStreamAtTheFirstFrame) {
    AiffLayout layout = mono16(true);
    layout.channels = 2;
    layout.bits = 24;
    layout.sampleRate = 22050;
    layout.data = QByteArray::fromHex("7f0102") + QByteArray(6 * 2205 - 3, '\0');
    const QByteArray bytes = AiffFile(layout);
    const QString path = Source("take.aifc", bytes);

    ASSERT_TRUE(ReadHeader_Aiff());
    const auto& m = Module1;
    EXPECT_EQ(m.aiff1.ChunkId, "FORM");
    EXPECT_EQ(m.aiff1.ChunkSize, bytes.size() - 8);
    EXPECT_EQ(m.aiff1.Format, "AIFC");
    EXPECT_EQ(m.aiff2.SubchunkId, "FVER");
    EXPECT_EQ(m.aiff2.ChunkSize, 4);
    EXPECT_EQ(static_cast<std::uint32_t>(m.aiff2.Timestamp), 0xA2805140u);
    EXPECT_EQ(m.aiff3.SubchunkId, "COMM");
    EXPECT_EQ(m.aiff3.ChunkSize, 38);
    EXPECT_EQ(m.aiff3.NumChannels, 2);
    EXPECT_EQ(m.aiff3.NumSampleFrames, 2205);
    EXPECT_EQ(m.aiff3.SampleSize, 24);
    // 16397 minus 16382 leaves 15 whole bits, and the top 15 bits of 0xAC44 (44100) are 22050.
    EXPECT_EQ(m.aiff3.SampleRateA, 16397);
    EXPECT_EQ(m.aiff3.SampleRateB[0], 0xAC);
    EXPECT_EQ(m.aiff3.SampleRateB[1], 0x44);
    EXPECT_EQ(m.aiff3.CompressionType, "NONE");
    // COMM is 38 bytes: 18 plain fields, a 4-byte type, a 1-byte count and 14 name bytes. That
    // makes 37, and one pad byte brings the name part to an even length.
    EXPECT_EQ(m.aiff3.CompressionNameLength, 14);
    ASSERT_EQ(m.pstringb.Count(), 14u);
    EXPECT_EQ(m.pstringb[0], 'n');
    EXPECT_EQ(m.pstringb[13], 'd');
    EXPECT_EQ(m.aiff4.SubchunkId, "SSND");
    EXPECT_EQ(m.aiff4.ChunkSize, 8 + layout.data.size());
    EXPECT_EQ(m.wave2.NumChannels, 2);
    EXPECT_EQ(m.wave2.BitsPerSample, 24);
    EXPECT_EQ(m.wave2.SampleRate, 22050);
    EXPECT_FALSE(m.float32);
    ASSERT_TRUE(m.openfile);
    EXPECT_FALSE(m.openfile->LittleEndian());
    // SSND is the last chunk, so stopping at total size minus data size means its header and both
    // offset fields were passed.
    EXPECT_EQ(m.openfile->Position(), bytes.size() - layout.data.size());
    EXPECT_EQ(m.openfile->ReadUInt8(), 0x7F);
    EXPECT_EQ(window.staticText4.text,
              "File Name: take.aifc\nFormat: AIFF-C\nBit Resolution: 24-bit\nSample Rate: 22.05 kHz\n"
              "Channels: 2 (Stereo)\nDuration: 100 ms");
    EXPECT_EQ(window.staticText4.helpTag, "FILE [" + path + "]");
}

// Both fl32 and FL32 are accepted as float, while the mixed-case Fl32 in the refusal cases is not.
// NONE at 32 bits stays integer. A float type at 16 bits keeps its declared 16 bits and is
// labelled 16-bit float.
TEST_F(ReadHeaderAiff, CompressionTypesThatAreAccepted) {
    struct Case {
        const char* name;
        AiffLayout layout;
        bool float32;
        std::int16_t bits;
        const char* resolutionLine;
    } cases[] = {
        {"plain AIFF at 32 bits", with(mono16(), [](AiffLayout& s) { s.bits = 32, s.data = QByteArray(40, 0); }), false,
         32, "Bit Resolution: 32-bit"},
        {"NONE at 32 bits: integer", with(mono16(true), [](AiffLayout& s) { s.bits = 32, s.data = QByteArray(40, 0); }),
         false, 32, "Bit Resolution: 32-bit"},
        {"fl32",
         with(mono16(true), [](AiffLayout& s) { s.compressionType = "fl32", s.bits = 32, s.data = QByteArray(40, 0); }),
         true, 32, "Bit Resolution: 32-bit float"},
        {"FL32",
         with(mono16(true), [](AiffLayout& s) { s.compressionType = "FL32", s.bits = 32, s.data = QByteArray(40, 0); }),
         true, 32, "Bit Resolution: 32-bit float"},
        {"fl32 at 16 bits keeps its 16 bits", with(mono16(true), [](AiffLayout& s) { s.compressionType = "fl32"; }), true,
         16, "Bit Resolution: 16-bit float"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Source("accepted.aif", AiffFile(c.layout));
        ASSERT_TRUE(ReadHeader_Aiff());
        EXPECT_EQ(Module1.float32, c.float32);
        EXPECT_EQ(Module1.wave2.BitsPerSample, c.bits);
        EXPECT_EQ(window.staticText4.text.split('\n')[2], c.resolutionLine);
        EXPECT_EQ(window.staticText4.text.split('\n')[1], c.layout.aifc ? "Format: AIFF-C" : "Format: AIFF");
    }
}

// Name lengths 0, 3, 14 and 15 cover both even and odd counts, so both padded and unpadded names
// must give exactly their own bytes, with no pad byte in pstringb.
TEST_F(ReadHeaderAiff, CompressionNamesOfEveryLength) {
    for (const QByteArray& name :
         {QByteArray(), QByteArray("abc"), QByteArray("not compressed"), QByteArray("not compressed!")}) {
        SCOPED_TRACE(name.toStdString());
        Source("named.aifc", AiffFile(with(mono16(true), [&](AiffLayout& s) { s.compressionName = name; })));
        ASSERT_TRUE(ReadHeader_Aiff());
        EXPECT_EQ(Module1.aiff3.CompressionNameLength, name.size());
        ASSERT_EQ(Module1.pstringb.Count(), static_cast<std::size_t>(name.size()));
        for (qsizetype i = 0; i < name.size(); ++i)
            EXPECT_EQ(Module1.pstringb[static_cast<long>(i)], static_cast<std::uint8_t>(name.at(i)));
    }
}

// aiff2.SubchunkId holds the last tag looked at, seeded with "none" here. A plain AIFF never
// changes it. An AIFF-C whose FVER comes after the sound leaves "SSND" there, because the scan
// stops at the sound.
TEST_F(ReadHeaderAiff, TheVersionChunkIsLookedForOnlyBeforeTheSoundInAiffC) {
    Module1.aiff2.SubchunkId = "none";
    Source("plain.aif", AiffFile(mono16()));
    ASSERT_TRUE(ReadHeader_Aiff());
    EXPECT_EQ(Module1.aiff2.SubchunkId, "none") << "a plain AIFF file is never scanned for FVER";

    Source("late.aifc", AiffFile(with(mono16(true), [](AiffLayout& s) { s.fverAfterSound = true; })));
    ASSERT_TRUE(ReadHeader_Aiff());
    EXPECT_EQ(Module1.aiff2.SubchunkId, "SSND") << "the scan stopped at the sound";

    Source("early.aifc", AiffFile(mono16(true)));
    ASSERT_TRUE(ReadHeader_Aiff());
    EXPECT_EQ(Module1.aiff2.SubchunkId, "FVER");
}

// The stream lands 16 bytes past the SSND tag (8 header, 4 offset, 4 block size) plus the 8-byte
// offset, on the 0x55 marker. Both fields read 0 afterwards.
TEST_F(ReadHeaderAiff, TheSoundDataOffsetIsSkippedAndHeldAsZero) {
    AiffLayout layout = mono16();
    layout.offset = 8;
    layout.blockSize = 16;
    layout.data[0] = 0x55;
    const QByteArray bytes = AiffFile(layout);
    Source("offset.aif", bytes);
    ASSERT_TRUE(ReadHeader_Aiff());
    EXPECT_EQ(Module1.openfile->Position(), bytes.indexOf("SSND") + 16 + 8);
    EXPECT_EQ(Module1.openfile->ReadUInt8(), 0x55);
    EXPECT_EQ(Module1.aiff4.Offset, 0);
    EXPECT_EQ(Module1.aiff4.BlockSize, 0);
}

// From SSND + 16, an offset of -4 moves the stream back to SSND + 12. Unlike a positive offset,
// both values are kept as read.
TEST_F(ReadHeaderAiff, ANegativeOffsetMovesBackAndStays) {
    QByteArray bytes = AiffFile(mono16());
    const auto ssnd = bytes.indexOf("SSND");
    bytes.replace(ssnd + 8, 4, QByteArray::fromHex("fffffffc"));   // offset -4
    bytes.replace(ssnd + 12, 4, QByteArray::fromHex("fffffff0"));  // block size -16
    Source("back.aif", bytes);
    ASSERT_TRUE(ReadHeader_Aiff());
    EXPECT_EQ(Module1.openfile->Position(), ssnd + 12);
    EXPECT_EQ(Module1.aiff4.Offset, -4);
    EXPECT_EQ(Module1.aiff4.BlockSize, -16);
}

// Pointing the reader at a folder makes the open fail with a FrameworkError whose first routine is
// the AIFF reader, and no stream is kept.
TEST_F(ReadHeaderAiff, AFileThatCannotBeOpenedRaisesAnErrorNamingTheReader) {
    Module1.f = platform::FileRef::FromQString(dir.Root());  // a folder
    try {
        ReadHeader_Aiff();
        FAIL() << "no error raised";
    } catch (const platform::FrameworkError& error) {
        EXPECT_EQ(FirstRoutine(error), "Module1.ReadHeader_Aiff%b%");
    }
    EXPECT_FALSE(Module1.openfile);
}
