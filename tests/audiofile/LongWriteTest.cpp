#include "SoundFileTestFixture.h"
#include "audiofile/SampleCodec.h"

#include <QFile>
#include <QtEndian>
#include <vector>

// A sound long enough that the writer quantises it in many pieces, more
// than its ring holds at once: every sample lands where it belongs.
TEST_F(SoundFileTest, ALongSoundIsWrittenWholeAndInOrder) {
    Source("source.wav", SilentWav(16));
    ASSERT_TRUE(SoundFile_Read());
    constexpr std::int32_t kSamples = 12'000'017;  // about 46 pieces and a part
    // Each sample's code tells its index, so a piece out of place shows.
    std::vector<float> y(static_cast<std::size_t>(kSamples));
    for (std::int32_t k = 0; k < kSamples; ++k) y[static_cast<std::size_t>(k)] = static_cast<float>((k % 65521) - 32760) / 32767.5f;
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
