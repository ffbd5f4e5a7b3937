#include "SoundFileTestFixture.h"
#include "audiofile/SampleCodec.h"
#include "platform/FaultInjection.h"
#include "platform/FrameworkError.h"

#include <QFile>
#include <QtEndian>
#include <cerrno>
#include <vector>

// Sounds long enough that the writer quantises them in many pieces on other
// cores, more than its ring holds at once.

namespace {

constexpr std::int32_t kSamples = 12'000'017;  // about 46 pieces and a part

// Each sample's code tells its index, so a piece out of place shows.
std::vector<float> longSound() {
    std::vector<float> y(static_cast<std::size_t>(kSamples));
    for (std::int32_t k = 0; k < kSamples; ++k) y[static_cast<std::size_t>(k)] = static_cast<float>((k % 65521) - 32760) / 32767.5f;
    return y;
}

}  // namespace

// Every sample lands where it belongs.
TEST_F(SoundFileTest, ALongSoundIsWrittenWholeAndInOrder) {
    Source("source.wav", SilentWav(16));
    ASSERT_TRUE(SoundFile_Read());
    const std::vector<float> y = longSound();
    PrepareSave(y, 1.0f, "long.wav");
    SoundFile_Write();

    QFile file(dir.Path("long.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 44 + 2 * qsizetype{kSamples});
    const char* data = bytes.constData() + 44;
    std::int64_t mismatches = 0, first = -1;
    for (std::int32_t k = 0; k < kSamples; ++k) {
        const std::int16_t want = samplecodec::ToInt16(y[static_cast<std::size_t>(k)]);
        if (qFromLittleEndian<std::int16_t>(data + 2 * std::size_t(k)) != want && mismatches++ == 0) first = k;
    }
    EXPECT_EQ(mismatches, 0) << "first at sample " << first;
    EXPECT_EQ(window.button_Save.history.last(), "100%");
}

// The other two ways out of the writing, each met while pieces are still
// being quantised on other cores: a cancel at the first progress point, and a
// disk that fills midway. Either way the part file goes and nothing runs on
// into the ring or the scratch blocks (the sanitizer builds would see it).
TEST_F(SoundFileTest, ALongWriteCancelledOrFailingMidwayLeavesNoFile) {
    Source("source.wav", SilentWav(16));
    ASSERT_TRUE(SoundFile_Read());
    const std::vector<float> y = longSound();

    PrepareSave(y, 1.0f, "cancelled.wav");
    Module1.canceltask = true;
    SoundFile_Write();
    EXPECT_FALSE(Module1.canceltask) << "the request was honoured";
    EXPECT_FALSE(QFile::exists(dir.Path("cancelled.wav")));
    EXPECT_TRUE(Messages().isEmpty());

    PrepareSave(y, 1.0f, "full.wav");
    platform::faults::Scope plan;
    platform::faults::FailWritesAfter(std::int64_t{8} << 20, ENOSPC);
    EXPECT_THROW(SoundFile_Write(), platform::FrameworkError);
    EXPECT_GT(platform::faults::FailuresInjected(), 0);
    EXPECT_FALSE(QFile::exists(dir.Path("full.wav")));
    EXPECT_TRUE(Messages().isEmpty());
}
