#include "engine/AntiAliasFilter.h"
#include "engine/EngineFixture.h"

#include <QString>
#include <cmath>

using engine::AntiAliasDesign;
using engine::DesignAntiAliasFilter;

namespace {

QString sixDigits(float v) { return QString::number(static_cast<double>(v), 'g', 6); }

// Fills y with `samples` samples from value(index) and two spare frames, as
// the parameter stage leaves it for a transposing run.
void fillY(std::int32_t samples, std::int16_t channels, const std::function<float(int)>& value) {
    Module1.wave2.NumChannels = channels;
    Module1.wave2.SampleRate = 44100;
    Module1.destlen = samples;
    Module1.y = platform::NewSampleBuffer(static_cast<std::size_t>(samples + 2 * channels) * 4);
    for (int k = 0; k < samples; ++k) Module1.y->SetSingleValue(4 * static_cast<std::size_t>(k), value(k));
}

}  // namespace

TEST(AntiAliasDesign, CoefficientsForAnOctaveUp) {
    for (double fs : {8000.0, 44100.0, 96000.0}) {
        const AntiAliasDesign d = DesignAntiAliasFilter(12, fs);
        EXPECT_EQ(d.fc, static_cast<float>(fs / 4));
        EXPECT_EQ(d.T, 1.0f) << "tan(0.7853981635) in single precision";
        EXPECT_EQ(d.v, 0.25f);
        const std::pair<float, const char*> values[] = {
            {d.S, "0.252612"},     {d.C2, "1.06381"},   {d.A[0], "4.75603"},  {d.A[1], "2.21995"},
            {d.A[2], "1.09008"},   {d.A[3], "0.210757"}, {d.a0, "0.125376"},   {d.b1, "0.941834"},
            {d.b2, "-0.44334"},    {d.c0, "0.434625"},  {d.d1, "0.0782995"}, {d.d2, "-0.8168"},
        };
        for (const auto& [value, text] : values) EXPECT_EQ(sixDigits(value), text);
        EXPECT_EQ(d.a1, 2 * d.a0);
        EXPECT_EQ(d.a2, d.a0);
        EXPECT_EQ(d.c1, 2 * d.c0);
        EXPECT_EQ(d.c2, d.c0);
    }
}

TEST(AntiAliasDesign, CutoffFollowsTheExactSemitone) {
    const AntiAliasDesign one = DesignAntiAliasFilter(1, 48000);
    EXPECT_NEAR(one.fc / 48000.0, 0.4719, 0.0001);
    EXPECT_EQ(one.fc, static_cast<float>(48000 * std::pow(2.0, -1.0 / 12) / 2));
    // Each section passes a steady value unchanged, up to single-precision
    // coefficients.
    for (int n : {1, 5, 12, 19, 24}) {
        const AntiAliasDesign d = DesignAntiAliasFilter(n, 44100);
        EXPECT_NEAR((double(d.a0) + d.a1 + d.a2) / (1.0 - d.b1 - d.b2), 1.0, 1e-5) << n;
        EXPECT_NEAR((double(d.c0) + d.c1 + d.c2) / (1.0 - d.d1 - d.d2), 1.0, 1e-5) << n;
    }
}

class AntiAliasFilter : public EngineFixture {};

TEST_F(AntiAliasFilter, SteadyFullScaleSettlesAtOneAndOnlyTheOutputIsClipped) {
    // The filter is linear: from a step of 0.5 (no clipping) a step of 1.0
    // follows by doubling, also after the overshoot has been clipped, which
    // holds only when the states kept the unclipped output.
    const AntiAliasDesign d = DesignAntiAliasFilter(12, 44100);
    Module1.progbarstep = 100.0;
    fillY(400, 1, [](int) { return 0.5f; });
    ASSERT_TRUE(engine::Stage_Filter(d));
    const std::vector<float> half = Samples(Module1.y, 400);
    fillY(400, 1, [](int) { return 1.0f; });
    ASSERT_TRUE(engine::Stage_Filter(d));
    const std::vector<float> full = Samples(Module1.y, 400);

    const float halfPeak = *std::max_element(half.begin(), half.end());
    ASSERT_GT(halfPeak, 0.5f) << "the step response overshoots";
    int clipped = 0;
    for (std::size_t k = 0; k < full.size(); ++k) {
        if (2 * half[k] > 1.0f) {
            EXPECT_EQ(full[k], 1.0f) << k;
            ++clipped;
        } else {
            EXPECT_NEAR(full[k], 2 * half[k], 1e-6) << k;
        }
    }
    EXPECT_GT(clipped, 0);
    EXPECT_NEAR(full.back(), 1.0f, 1e-5);
    EXPECT_EQ(At(Module1.y, 400), 0.0f) << "the spare frame stays silent";
}

TEST_F(AntiAliasFilter, ChannelsAreFilteredApartEachFromRest) {
    const AntiAliasDesign d = DesignAntiAliasFilter(7, 44100);
    const auto wave = [](int k) { return static_cast<float>(std::sin(k * 0.9) * 0.6); };
    Module1.progbarstep = 100.0;
    fillY(1000, 1, wave);
    ASSERT_TRUE(engine::Stage_Filter(d));
    const std::vector<float> mono = Samples(Module1.y, 1000);

    // Left carries the same wave, right silence.
    fillY(2000, 2, [&](int k) { return k % 2 == 0 ? wave(k / 2) : 0.0f; });
    ASSERT_TRUE(engine::Stage_Filter(d));
    for (int k = 0; k < 1000; ++k) {
        ASSERT_EQ(At(Module1.y, 2 * k), mono[static_cast<std::size_t>(k)]) << k;
        ASSERT_EQ(At(Module1.y, 2 * k + 1), 0.0f) << k;
    }
    // Right carries it: the same numbers, as its states start from rest.
    fillY(2000, 2, [&](int k) { return k % 2 == 1 ? wave(k / 2) : 0.0f; });
    ASSERT_TRUE(engine::Stage_Filter(d));
    for (int k = 0; k < 1000; ++k) ASSERT_EQ(At(Module1.y, 2 * k + 1), mono[static_cast<std::size_t>(k)]) << k;
}

TEST_F(AntiAliasFilter, ProgressRestartsForTheSecondChannel) {
    Module1.previewing = true;
    Module1.interval = 50000;
    Module1.progbar = 0;
    Module1.progbarstep = 100.0;
    fillY(200000, 2, [](int) { return 0.0f; });
    ASSERT_TRUE(engine::Stage_Filter(DesignAntiAliasFilter(3, 44100)));
    // Points after samples 50000, 100000 and 150000 of each channel pass; the
    // left channel ends at 50 % of the stage.
    EXPECT_EQ(window.button_Preview.history, (QStringList{"13%", "25%", "38%", "63%", "75%", "88%"}));
    EXPECT_NEAR(Module1.progbar, 100.0, 1e-6);
}
