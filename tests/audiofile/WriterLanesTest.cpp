#include "SoundFileTestFixture.h"
#include "audiofile/SampleBlocks.h"
#include "audiofile/SampleCodec.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <vector>

// The writer's 16-bit codes eight at a time, its progress bar brought up to
// date in batches, and the replacing of a long existing file.

using samplecodec::Coding;

namespace {

std::uint64_t bitsOf(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Every 37th float of -1.0..+1.0 of both signs, the neighbourhoods of the
// full-scale and half-way codes, and a count that leaves a tail for the
// one-value form.
std::vector<float> sweep() {
    std::vector<float> values;
    for (std::uint32_t bits = 0; bits <= 0x3F800000u; bits += 37) {
        float v;
        std::memcpy(&v, &bits, 4);
        values.push_back(v);
        values.push_back(-v);
    }
    for (float edge : {0.999f, 0.5f / 32767.5f, 1.5f / 32767.5f, 0.25f}) {
        float v = edge;
        for (int k = 0; k < 400; ++k, v = std::nextafter(v, 1.0f)) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    values.push_back(-0.0f);
    values.push_back(0.0f);
    values.push_back(-1.0f);
    return values;
}

}  // namespace

TEST(WriterLanes, SixteenBitCodesOfEveryValueAreThoseOfTheOneValueForm) {
    const std::vector<float> values = sweep();
    ASSERT_NE(values.size() % 8, 0u) << "the tail takes the one-value form";
    for (bool little : {true, false}) {
        std::vector<std::uint8_t> bytes(values.size() * 2);
        sampleblocks::Encode(Coding::kInt16, little, values.data(), values.size(), bytes.data());
        std::size_t mismatches = 0, first = values.size();
        for (std::size_t k = 0; k < values.size(); ++k) {
            const auto code = static_cast<std::uint16_t>(samplecodec::ToInt16(values[k]));
            const auto got = static_cast<std::uint16_t>(little ? bytes[2 * k] | bytes[2 * k + 1] << 8
                                                               : bytes[2 * k] << 8 | bytes[2 * k + 1]);
            if (got != code && mismatches++ == 0) first = k;
        }
        EXPECT_EQ(mismatches, 0u) << (little ? "WAV" : "AIFF") << ", first at " << values[std::min(first, values.size() - 1)];
    }
}

class WriterProgress : public SoundFileTest {};

// The bar after a write has the bits of one addition per sample, for sounds
// that end inside a block, at a block's end and past several progress points.
TEST_F(WriterProgress, TheBarEndsWithTheBitsOfOneAdditionPerSample) {
    Source("source", SilentWav(16));
    ASSERT_TRUE(SoundFile_Read());
    struct Case {
        std::int32_t samples;
        double start, step;
    } cases[] = {{1, 0.0, 100.0}, {16384, 75.0, 25.0}, {123457, 200.0 / 3, 100.0 / 3}, {50001, 0.0, 50.0}};
    for (const Case& c : cases) {
        Module1.y = platform::NewSampleBuffer(static_cast<std::size_t>(c.samples) * 4);
        Module1.destlen = c.samples;
        Module1.normalize = 1.0f;
        Module1.interval = 50000;
        Module1.progbarstep = c.step;
        Module1.progbar = c.start;
        Module1.ff = platform::FileRef::FromQString(dir.Path("out.wav"));
        SoundFile_Write();
        double want = c.start;
        const double rate = c.step / c.samples;
        for (std::int32_t k = 0; k < c.samples; ++k) want += rate;
        EXPECT_EQ(bitsOf(Module1.progbar), bitsOf(want)) << c.samples << " samples from " << c.start;
    }
}

// A destination far longer than the new file is shortened step by step
// before it is replaced; what is left is exactly the new file.
TEST_F(WriterProgress, ALongExistingFileIsReplacedByTheNewOne) {
    Source("source", SilentWav(16));
    ASSERT_TRUE(SoundFile_Read());
    const QString path = dir.Path("long.wav");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        ASSERT_TRUE(old.resize(qint64{40} << 20));  // 40 MB, several steps
    }
    PrepareSave({0.5f, -0.5f, 0.25f}, 1.0f, "long.wav");
    SoundFile_Write();
    const QByteArray out = ReadFileBytes(path);
    ASSERT_EQ(out.size(), 44 + 6);
    EXPECT_EQ(qFromLittleEndian<std::int16_t>(out.constData() + 44), samplecodec::ToInt16(0.5f));
    EXPECT_EQ(qFromLittleEndian<std::int16_t>(out.constData() + 48), samplecodec::ToInt16(0.25f));
}
