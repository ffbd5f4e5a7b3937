#include "engine/AntiAliasFilter.h"
#include "engine/EngineFixture.h"
#include "engine/PlainStages.h"
#include "engine/Resampler.h"

#include "shared/MathExtra.h"

#include <cmath>
#include <cstring>
#include <limits>

// The filter and the resampler on samples that are not numbers, infinite or
// far beyond full scale, compared bit for bit with the plain one-sample forms,
// and the resampler's choice between writing in place and a new buffer.

using platform::Currency;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Ordinary samples with a few odd ones among them, differing by channel.
float oddSample(int k) {
    switch (k % 211) {
        case 17: return kNaN;
        case 61: return k % 2 ? kInf : -kInf;
        case 97: return k % 2 ? 7.5f : -3.0e30f;
        case 150: return -0.0f;
        default: return static_cast<float>(0.9 * std::sin(0.037 * k + (k % 2) * 0.5));
    }
}

// y with `samples` samples and two spare frames; the spare frames read 0.0.
std::vector<float> fillY(std::int32_t samples, std::int16_t channels) {
    Module1.wave2.NumChannels = channels;
    Module1.wave2.SampleRate = 44100;
    Module1.destlen = samples;
    Module1.progbarstep = 25.0;
    Module1.progbar = 0.0;
    Module1.y = platform::NewSampleBuffer(static_cast<std::size_t>(samples + 2 * channels) * 4);
    std::vector<float> values(static_cast<std::size_t>(samples + 2 * channels), 0.0f);
    for (int k = 0; k < samples; ++k) values[static_cast<std::size_t>(k)] = oddSample(k);
    std::memcpy(Module1.y->Data(), values.data(), values.size() * 4);
    return values;
}

std::vector<std::uint32_t> bitsOf(const float* values, std::size_t count) {
    std::vector<std::uint32_t> bits(count);
    std::memcpy(bits.data(), values, count * 4);
    return bits;
}

}  // namespace

class StageLanes : public EngineFixture {};

TEST_F(StageLanes, FilterOfOddSamplesMatchesThePlainForm) {
    for (std::int16_t channels : {std::int16_t{1}, std::int16_t{2}}) {
        const std::int32_t samples = 4000 * channels;
        std::vector<float> want = fillY(samples, channels);
        const engine::AntiAliasDesign d = engine::DesignAntiAliasFilter(7, 44100);
        plainFilter(want, samples, channels, d);
        ASSERT_TRUE(engine::Stage_Filter(d));
        EXPECT_EQ(bitsOf(Module1.y->Singles(0, want.size()), want.size()), bitsOf(want.data(), want.size()))
            << channels << " channels";
    }
}

// Raised pitch (written in place), lowered pitch and a time factor (a new
// buffer), mono and stereo: values, clipping and the peak as the plain form.
TEST_F(StageLanes, ResamplingOfOddSamplesMatchesThePlainForm) {
    struct Case {
        std::int32_t stretchedFrames, sourceFrames;
        std::int64_t r0;  // ten-thousandths
    } cases[] = {{5000, 3000, 0}, {3000, 5000, 0}, {2000, 1500, 15000}, {3001, 3000, 0}};
    for (const Case& c : cases)
        for (std::int16_t channels : {std::int16_t{1}, std::int16_t{2}}) {
            const std::int32_t destlen = c.stretchedFrames * channels;
            const std::vector<float> y = fillY(destlen, channels);
            Module1.sourcelen = c.sourceFrames * channels;
            std::int32_t outputLength = Module1.sourcelen;
            if (c.r0 != 0)
                outputLength = static_cast<std::int32_t>(std::ceil((static_cast<double>(Module1.sourcelen) / channels) *
                                                                   Currency::FromUnits(c.r0).ToDouble())) *
                               channels;
            float wantPeak = 0.0f;
            const std::vector<float> want = plainResample(y, destlen, outputLength, channels, wantPeak);
            SCOPED_TRACE(testing::Message() << c.stretchedFrames << " -> " << outputLength / channels << " frames, "
                                            << channels << " channels");
            float peak = 0.0f;
            ASSERT_TRUE(engine::Stage_Resample(Currency::FromUnits(c.r0), peak));
            ASSERT_EQ(Module1.destlen, outputLength);
            ASSERT_EQ(Module1.y->Size(), want.size() * 4);
            EXPECT_EQ(bitsOf(Module1.y->Singles(0, want.size()), want.size()), bitsOf(want.data(), want.size()));
            EXPECT_EQ(peak, wantPeak);
        }
}

// A stretched sound that something else still holds is never overwritten:
// the output then goes into a buffer of its own.
TEST_F(StageLanes, AStretchedBufferHeldElsewhereIsLeftAsItWas) {
    const std::vector<float> y = fillY(2 * 5000, 2);
    Module1.sourcelen = 2 * 3000;
    const platform::SampleBufferPtr held = Module1.y;
    float peak = 0.0f;
    ASSERT_TRUE(engine::Stage_Resample(Currency(), peak));
    EXPECT_NE(Module1.y, held);
    EXPECT_EQ(bitsOf(held->Singles(0, y.size()), y.size()), bitsOf(y.data(), y.size()));
    EXPECT_EQ(Module1.destlen, 2 * 3000);
}

// Written in place, the result is the stretched buffer itself, shortened to
// the output's length.
TEST_F(StageLanes, ARaisedPitchIsWrittenIntoTheStretchedBuffer) {
    fillY(2 * 5000, 2);
    Module1.sourcelen = 2 * 3000;
    const platform::SampleBuffer* stretched = Module1.y.get();
    float peak = 0.0f;
    ASSERT_TRUE(engine::Stage_Resample(Currency(), peak));
    EXPECT_EQ(Module1.y.get(), stretched);
    EXPECT_EQ(Module1.y->Size(), 2u * 3000 * 4);
}

// The filter and the resampling that follow the stretch on cores of their
// own share what they read and write: whichever of them goes first, and
// with the stretch stopped halfway and the run's sound already dropped, the
// other's thread still finds everything it touches (the sanitizer build sees
// any late access).
TEST_F(StageLanes, FollowersCanBeDroppedInAnyOrderMidway) {
    for (const bool filterFirst : {true, false}) {
        SCOPED_TRACE(filterFirst ? "filter dropped first" : "resampling dropped first");
        fillY(600000, 1);
        Module1.sourcelen = 300000;  // the pitch raised an octave
        const auto stretched = std::make_shared<platform::Frontier>();
        auto filter = std::make_unique<engine::FilterAhead>(engine::DesignAntiAliasFilter(12, 44100), Module1.y,
                                                            Module1.destlen, 1, stretched);
        auto resample =
            engine::ResampleAhead::StartInPlace(Currency(), /*exclusive=*/true, *filter);
        ASSERT_TRUE(resample) << "a shortening is resampled in place";
        stretched->Publish(Module1.destlen / 2);
        filter->WaitFor(Module1.destlen / 4);
        resample->WaitFor(1);
        Module1.y.reset();
        if (filterFirst) {
            filter.reset();
            resample.reset();
        } else {
            resample.reset();
            filter.reset();
        }
    }
}
