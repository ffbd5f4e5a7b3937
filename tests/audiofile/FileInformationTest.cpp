/*
 * Checks SetSourceLength and FileInformationText. SetSourceLength takes a byte count and a
 * bytes-per-second rate, stores the duration parts in Module1 and returns whether the sound is too
 * short. FileInformationText builds six newline-separated lines from Module1's fields and the
 * format word it is given. Nothing is passed to the text builder but that word, so the fixture
 * fills the fields and each test sets the length before reading the text.
 */
#include "audiofile/HeaderCommon.h"
#include "SoundFileTestFixture.h"

// The length arithmetic and the six lines that describe the source.

namespace {

struct LengthCase {
    const char* name;
    std::int32_t count;
    std::int32_t rate;
    bool tooShort;
    const char* durationLine;
};

}  // namespace

class FileInformation : public SoundFileTest {
protected:
    void SetUp() override {
        SoundFileTest::SetUp();
        Module1.f = platform::FileRef::FromQString("/music/takes/kick.wav");
        Module1.wave2.BitsPerSample = 16;
        Module1.wave2.SampleRate = 44100;
        Module1.wave2.NumChannels = 1;
    }
    QString lastLine() { return soundfile::FileInformationText("WAVE").split('\n').last(); }
};

// Too short means under 40 ms after rounding: 396 bytes at 10000 per second is 39.6 ms and passes,
// while 394 gives 39.4 ms and fails. Zero minute and second parts are left out, and there is no
// hours part, so 7200 s shows as 120 mins. For 19996 at 10000, the whole second stays 1 while the
// remaining 999.6 ms rounds to 1000.
TEST_F(FileInformation, DurationLineAndTheFortyMillisecondTest) {
    const LengthCase cases[] = {
        {"exactly one minute", 60 * 44100, 44100, false, "Duration: 1 min 0 ms"},
        {"125.25 seconds", 12525, 100, false, "Duration: 2 mins 5 secs 250 ms"},
        {"0.3 seconds", 3, 10, false, "Duration: 300 ms"},
        {"a fraction that rounds up to a second", 19996, 10000, false, "Duration: 1 sec 1000 ms"},
        {"39.6 ms rounds to 40", 396, 10000, false, "Duration: 40 ms"},
        {"39.4 ms", 394, 10000, true, "Duration: 39 ms"},
        {"one second", 176400, 176400, false, "Duration: 1 sec 0 ms"},
        {"one byte per second, a whole second", 1, 1, false, "Duration: 1 sec 0 ms"},
        {"two hours", 7200, 1, false, "Duration: 120 mins 0 ms"},
        {"nothing", 0, 44100, true, "Duration: 0 ms"},
        {"a size of 2 GB or more read as negative", -1000000, 176400, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A count that reads as negative is reported too short, and its duration line is not
        // checked because the case leaves it null.
        EXPECT_EQ(soundfile::SetSourceLength(c.count, c.rate), c.tooShort);
        if (c.durationLine) {
            EXPECT_EQ(lastLine(), c.durationLine);
        }
    }
}

TEST_F(FileInformation, LengthPropertiesOfTwoMinutesFiveSeconds) {
    soundfile::SetSourceLength(12525, 100);
    EXPECT_FLOAT_EQ(Module1.duration[0], 125.25f);
    EXPECT_EQ(Module1.mins[0], 2);
    EXPECT_EQ(Module1.secs, 5);
    EXPECT_EQ(Module1.msecs, 250.0f);
}

TEST_F(FileInformation, SixLinesForAMono16BitFileAndItsHelpTag) {
    soundfile::SetSourceLength(3, 10);
    EXPECT_EQ(soundfile::FileInformationText("WAVE"),
              "File Name: kick.wav\nFormat: WAVE\nBit Resolution: 16-bit\nSample Rate: 44.1 kHz\n"
              "Channels: 1 (Mono)\nDuration: 300 ms");
    EXPECT_EQ(soundfile::FileHelpTag(), "FILE [/music/takes/kick.wav]");
}

TEST_F(FileInformation, ResolutionRateAndChannelWords) {
    struct Case {
        std::int16_t bits;
        bool float32;
        std::int32_t rate;
        std::int16_t channels;
        const char* lines;  // lines 3 to 5
    } cases[] = {
        {32, true, 48000, 2, "Bit Resolution: 32-bit float\nSample Rate: 48 kHz\nChannels: 2 (Stereo)"},
        {24, false, 22050, 1, "Bit Resolution: 24-bit\nSample Rate: 22.05 kHz\nChannels: 1 (Mono)"},
        {8, false, 8000, 0, "Bit Resolution: 8-bit\nSample Rate: 8 kHz\nChannels: 0 (Surround)"},
        {16, true, 96000, -1, "Bit Resolution: 16-bit float\nSample Rate: 96 kHz\nChannels: -1 (Surround)"},
    };
    soundfile::SetSourceLength(3, 10);
    for (const auto& c : cases) {
        Module1.wave2.BitsPerSample = c.bits;
        Module1.float32 = c.float32;
        Module1.wave2.SampleRate = c.rate;
        Module1.wave2.NumChannels = c.channels;
        const QStringList lines = soundfile::FileInformationText("AIFF-C").split('\n');
        ASSERT_EQ(lines.size(), 6);
        EXPECT_EQ(lines[1], "Format: AIFF-C");
        EXPECT_EQ(lines.mid(2, 3).join('\n'), c.lines);
    }
}
