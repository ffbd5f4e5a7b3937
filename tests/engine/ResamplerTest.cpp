/*
 * Drives engine::Stage_Resample through the shared Module1 state. Each test sets sourcelen, fills
 * y and destlen as a stretch would, calls the stage with a Currency factor in ten-thousandths
 * (zero keeps the source's length), and reads the new y, destlen and peak back. Expected values
 * are traced by hand through the same straight-line interpolation.
 */
#include "engine/EngineFixture.h"
#include "engine/Resampler.h"

#include "platform/FrameworkError.h"
#include "shared/MathExtra.h"

#include <cmath>

using platform::Currency;

namespace {

// y as the stretch leaves it: `frames` stretched frames and two spare ones.
void stretched(std::int32_t frames, std::int16_t channels, const std::function<float(int)>& value) {
    Module1.wave2.NumChannels = channels;
    Module1.destlen = frames * channels;
    // Four bytes per sample. The two spare frames are there because the last output frame reads
    // one frame past destlen, and the tests below expect those spare samples to read as 0.
    Module1.y = platform::NewSampleBuffer(static_cast<std::size_t>(Module1.destlen + 2 * channels) * 4);
    for (int k = 0; k < Module1.destlen; ++k) Module1.y->SetSingleValue(4 * static_cast<std::size_t>(k), value(k));
    Module1.progbarstep = 100.0;
}

}  // namespace

class Resampler : public EngineFixture {};

TEST_F(Resampler, OutputLengths) {
    struct Row {
        int sourceFrames, ch, stretchedFrames;
        std::int64_t r0;  // ten-thousandths
        int outputFrames;
    } rows[] = {
        {1000, 1, 2000, 0, 1000},      // 100 %: the source's length
        {1000, 2, 1999, 0, 1000},
        {1000, 1, 750, 15000, 1500},   // ceil(1000 x 1.5)
        {1001, 2, 700, 3325, 333},     // ceil(332.8325)
        {777, 1, 100, 2500, 195},      // ceil(194.25)
    };
    for (const Row& row : rows) {
        Module1.sourcelen = row.sourceFrames * row.ch;
        stretched(row.stretchedFrames, static_cast<std::int16_t>(row.ch), [](int) { return 0.25f; });
        float peak = 0;
        ASSERT_TRUE(engine::Stage_Resample(Currency::FromUnits(row.r0), peak));
        EXPECT_EQ(Module1.destlen, row.outputFrames * row.ch) << row.sourceFrames;
        EXPECT_EQ(Module1.y->Size(), static_cast<std::size_t>(row.outputFrames * row.ch) * 4);
        EXPECT_EQ(Module1.sourcelen, row.sourceFrames * row.ch) << "the source's length is back";
    }
}

TEST_F(Resampler, MonoReadsAlongTheWholeStretchedSound) {
    // 100 %, +12, 1000 frames under REVISED: y holds 2000 frames, and output
    // frame i reads at 1999 x i / 999.
    Module1.sourcelen = 1000;
    stretched(2000, 1, [](int k) { return static_cast<float>(k) / 4096.0f; });
    float peak = 0;
    ASSERT_TRUE(engine::Stage_Resample(Currency(), peak));
    ASSERT_EQ(Module1.destlen, 1000);
    for (int i = 0; i < 1000; ++i) {
        // The fraction is rounded to float before scaling, as the stage does, so the expected X
        // matches bit for bit. At i = 999, X = 1999 and j = 1999, so the value is exactly the left
        // sample.
        const double X = 1999.0 * static_cast<float>(i / 999.0);
        const auto j = static_cast<int>(std::floor(X));
        EXPECT_EQ(At(Module1.y, i), Math::FindYForX(X, j, static_cast<float>(j) / 4096.0f, j + 1, j + 1 < 2000 ? static_cast<float>(j + 1) / 4096.0f : 0.0f)) << i;
    }
    EXPECT_EQ(At(Module1.y, 0), 0.0f);
    EXPECT_EQ(At(Module1.y, 999), 1999 / 4096.0f) << "the last frame reads the last stretched sample";
    EXPECT_EQ(peak, 1999 / 4096.0f);
}

TEST_F(Resampler, LastStereoFrameIsHalfTheLastStretchedFrame) {
    Module1.sourcelen = 2 * 500;
    stretched(800, 2, [](int k) { return k % 2 == 0 ? 0.5f : -0.25f; });
    float peak = 0;
    ASSERT_TRUE(engine::Stage_Resample(Currency(), peak));
    ASSERT_EQ(Module1.destlen, 1000);
    EXPECT_EQ(At(Module1.y, 0), 0.5f);
    EXPECT_EQ(At(Module1.y, 1), -0.25f);
    // Last frame i = 998: span 998 gives fraction 1, X = 1599 and j = 1598. Channel 0 reads
    // halfway from 0.5 to the spare 0, giving 0.25. Channel 1 sits at 1600, halfway from -0.25 to
    // 0, giving -0.125.
    EXPECT_EQ(At(Module1.y, 998), 0.25f);
    EXPECT_EQ(At(Module1.y, 999), -0.125f);
    EXPECT_EQ(At(Module1.y, 996), 0.5f);
}

TEST_F(Resampler, OutputIsClippedAndThePeakIsTheClippedOne) {
    Module1.sourcelen = 300;
    stretched(600, 1, [](int k) { return k % 3 == 0 ? 1.75f : -0.5f; });
    float peak = 0;
    ASSERT_TRUE(engine::Stage_Resample(Currency(), peak));
    for (int k = 0; k < 300; ++k) ASSERT_LE(std::abs(At(Module1.y, k)), 1.0f);
    // Frame 0 reads stretched sample 0, which is 1.75, and comes out clipped to 1. The peak is
    // taken after the clip.
    EXPECT_EQ(At(Module1.y, 0), 1.0f);
    EXPECT_EQ(peak, 1.0f);
}

TEST_F(Resampler, OneFrameOutputReadsTheFirstFrame) {
    Module1.sourcelen = 2;
    // Two samples of stereo make one output frame, so span is 0 and X is 0. Both channels are
    // copied from frame 0 exactly.
    stretched(3, 2, [](int k) { return 0.125f * static_cast<float>(k + 1); });
    float peak = 0;
    ASSERT_TRUE(engine::Stage_Resample(Currency(), peak));
    EXPECT_EQ(Module1.destlen, 2);
    EXPECT_EQ(At(Module1.y, 0), 0.125f);
    EXPECT_EQ(At(Module1.y, 1), 0.25f);
}

TEST_F(Resampler, AnErrorInsideTheStageGivesTheSourceLengthBack) {
    // A stretched buffer shorter than destlen says makes a read fail while
    // sourcelen holds the output length of 3000.
    Module1.sourcelen = 2000;
    stretched(100, 1, [](int) { return 0.5f; });
    Module1.destlen = 5000;
    float peak = 0;
    // A factor of 1.5 on 2000 samples makes 3000 outputs, but destlen claims 5000 against a buffer
    // of 102 samples, so a read throws. sourcelen must still come back, and destlen is left as it
    // was.
    EXPECT_THROW(engine::Stage_Resample(Currency::FromUnits(15000), peak), platform::FrameworkError);
    EXPECT_EQ(Module1.sourcelen, 2000);
    EXPECT_EQ(Module1.destlen, 5000);
}
