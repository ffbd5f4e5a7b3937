/*
 * Checks how stretch parameters are derived from a time factor, a cycle length and a
 * transposition, for both algorithms chosen by the isRevised flag. The derived values checked are
 * the pitch ratio table, output length, the stretch and resampling ratios, step and segment
 * lengths, head starts and spread. Pure tests call ComputeStretchParameters directly through the
 * revised and classic helpers. Fixture tests go through Stage_Parameters, which also replaces
 * Module1.y, sets Module1.destlen and progbarrate, and may rewrite the window's cycle field. Both
 * paths refuse a result whose sample count an int32 cannot hold.
 */
#include "engine/EngineFixture.h"
#include "engine/BroltStepLen.h"
#include "engine/StretchParameters.h"
#include "platform/FrameworkError.h"

#include <cmath>

using engine::ComputeStretchParameters;
using engine::StretchParameters;
using platform::Currency;

namespace {

// The time factor goes in as the percentage itself, and the parameters turn it into a ratio:
// percent(150) gives timeRatio 15000 ten-thousandths, that is 1.5.
Currency percent(double value) { return Currency::FromDouble(value); }
// Builds a Currency from a raw count of ten-thousandths, so units(20100) is 2.01.
Currency units(std::int64_t tenThousandths) { return Currency::FromUnits(tenThousandths); }

// T is the percentage, N the cycle in frames, n the semitones, sourcelen the sample count over all
// channels and ch the channel count; isRevised is true here and false in classic.
StretchParameters revised(double T, int N, int n, int sourcelen, int ch) {
    return ComputeStretchParameters(percent(T), N, n, true, sourcelen, ch);
}
StretchParameters classic(double T, int N, int n, int sourcelen, int ch) {
    return ComputeStretchParameters(percent(T), N, n, false, sourcelen, ch);
}

}  // namespace

TEST(PitchRatio, TableWithItsFiveIrregularEntries) {
    const double up[] = {1.06, 1.12, 1.19, 1.26, 1.34, 1.41, 1.50, 1.59, 1.68, 1.78, 1.89, 2,
                         2.12, 2.25, 2.38, 2.52, 2.67, 2.83, 3,    3.18, 3.37, 3.57, 3.78, 4};
    const double down[] = {0.94, 0.89, 0.84, 0.79, 0.75, 0.71, 0.67, 0.63, 0.59, 0.56, 0.53, 0.50,
                           0.47, 0.45, 0.42, 0.40, 0.37, 0.35, 0.33, 0.31, 0.30, 0.28, 0.26, 0.25};
    std::set<int> irregular;
    for (int n = 1; n <= 24; ++n) {
        EXPECT_EQ(engine::PitchRatio(n).Units(), std::llround(up[n - 1] * 10000)) << n;
        EXPECT_EQ(engine::PitchRatio(-n).Units(), std::llround(down[n - 1] * 10000)) << -n;
        for (int sign : {1, -1})
            if (engine::PitchRatio(sign * n).Units() != std::llround(std::round(std::pow(2.0, sign * n / 12.0) * 100) * 100))
                irregular.insert(sign * n);
    }
    EXPECT_EQ(irregular, (std::set<int>{5, 14, 20, 21, 22}));
    for (int n : {0, 25, -25, 100}) EXPECT_EQ(engine::PitchRatio(n), Currency()) << n;
}

// Only the frame count sourcelen / ch and the stretch enter the length; the result is in samples,
// so the frame count is multiplied back by ch.
TEST(StretchParameters, OutputLengthByEachAlgorithm) {
    // Stereo, 1000 frames, 150 %.
    EXPECT_EQ(revised(150, 1000, 0, 2000, 2).destlen, 3000);
    EXPECT_EQ(classic(150, 1000, 0, 2000, 2).destlen, 2998);  // (floor(999 x 1.5) + 1) x 2
    // Mono 1000 frames, 100 %, +12: s = 2 exactly.
    EXPECT_EQ(revised(100, 1000, 12, 1000, 1).destlen, 2000);
    EXPECT_EQ(classic(100, 1000, 12, 1000, 1).destlen, 1999);
    // A fractional product rounds up under REVISED and down under CLASSIC.
    EXPECT_EQ(revised(33.33, 100, 0, 1001, 1).destlen, 334);   // ceil(333.6333)
    EXPECT_EQ(classic(33.33, 100, 0, 1001, 1).destlen, 334);   // floor(333.3) + 1
    EXPECT_EQ(classic(33.33, 100, 0, 1000, 1).destlen, 333);   // floor(332.9667) + 1
}

// s is the time ratio times the pitch ratio, or the time ratio alone when n is 0. r0 is the time
// ratio only when both a transposition and a factor other than 100 % are given, and 0 otherwise. q
// is PitchRatio(n).
TEST(StretchParameters, RatiosWithAndWithoutTransposition) {
    struct Row {
        double T;
        int n;
        std::int64_t s, r0, q;  // ten-thousandths
    } rows[] = {
        {150, 0, 15000, 0, 0},          // no transposition: s = r, r0 = 0
        {100, 12, 20000, 0, 20000},     // r = 1: s = q, length kept by the resampler
        {100, -7, 6700, 0, 6700},
        {150, 5, 20100, 15000, 13400},  // RoundOff(1.5 x 1.34 x 10000) / 10000
        {150, -12, 7500, 15000, 5000},
        {33.25, -1, 3126, 3325, 9400},  // 0.3325 as Single times 0.94, to four decimals
        {2000, 24, 800000, 200000, 40000},
        {25, -24, 625, 2500, 2500},
    };
    for (const Row& row : rows) {
        // Mono, 20000 frames, cycle 1000; the length plays no part in the ratios checked here.
        StretchParameters v = revised(row.T, 1000, row.n, 20000, 1);
        EXPECT_EQ(v.stretch.Units(), row.s) << row.T << " " << row.n;
        EXPECT_EQ(v.resampleRatio.Units(), row.r0) << row.T << " " << row.n;
        EXPECT_EQ(v.pitchRatio.Units(), row.q) << row.T << " " << row.n;
        EXPECT_EQ(v.timeRatio.Units(), std::llround(row.T * 100)) << row.T;
    }
}

TEST(StretchParameters, StretchOf201PercentTakesTheRuleOf200) {
    StretchParameters v = classic(150, 1000, 5, 20000, 1);
    ASSERT_EQ(v.stretch, units(20100));
    // Read back as a double and scaled to a percentage, 2.01 lands just below 201. The int32 cast
    // then truncates it to 200, so the step comes from the rule for 200.
    const double percentProduct = v.stretch.ToDouble() * 100.0;
    EXPECT_EQ(percentProduct, 200.99999999999997);
    EXPECT_EQ(static_cast<std::int32_t>(percentProduct), 200);
    EXPECT_EQ(v.stepLength, Calculate_BroltStepLen(200, 1000));
    EXPECT_EQ(v.stepLength, 1000);
    EXPECT_NE(Calculate_BroltStepLen(201, 1000), 1000) << "201 would have given another step";
}

// With 20000 frames and a cycle of 1000 the cycle count is 20. Outside 120..2000 % the step is
// floor(20000 / (20 × |s − 1|)) after a round trip through Currency. For 95 % that is 20000 / 1 =
// 20000.
TEST(StretchParameters, ClassicUsesTheRuleFrom120To2000Percent) {
    // 20000 frames, cycle 1000: the F / k step is 1000 / |s - 1|.
    struct Row {
        double T;
        bool rule;
    } rows[] = {{119, false}, {120, true}, {2000, true}, {2001, false}, {95, false}};
    for (const Row& row : rows) {
        StretchParameters v = classic(row.T, 1000, 0, 20000, 1);
        const std::int32_t ruleStep = Calculate_BroltStepLen(static_cast<std::int32_t>(v.stretch.ToDouble() * 100.0), 1000);
        const double s = v.stretch.ToDouble();
        // The divisor is computed as a float before the division, and the quotient is rounded to
        // four decimals by Currency before the floor, as the parameters themselves do.
        const auto spreadStep = static_cast<std::int32_t>(std::floor(
            Currency::FromDouble(20000.0 / static_cast<float>(20.0 * std::abs(s - 1.0))).ToDouble()));
        EXPECT_EQ(v.stepLength, row.rule ? ruleStep : spreadStep) << row.T;
    }
    EXPECT_EQ(classic(119, 1000, 0, 20000, 1).stepLength, 5263);  // 1000 / 0.19 = 5263.157...
    EXPECT_EQ(classic(120, 1000, 0, 20000, 1).stepLength, 5000);
    EXPECT_EQ(classic(2000, 1000, 0, 20000, 1).stepLength, 50);
    EXPECT_EQ(classic(2001, 1000, 0, 20000, 1).stepLength, 52);   // 1000 / 19.01 = 52.60...
    // REVISED never takes the rule.
    EXPECT_EQ(revised(120, 1000, 0, 20000, 1).stepLength, 5000);
    EXPECT_EQ(revised(2000, 1000, 0, 20000, 1).stepLength, 52);   // 1000 / 19 = 52.63...
}

TEST(StretchParameters, SegmentLengths) {
    // REVISED: L = P x s, unrounded.
    StretchParameters v = revised(150, 1000, 0, 10000, 1);
    EXPECT_EQ(v.stepLength, 2000);
    EXPECT_EQ(v.segmentLength, 3000.0f);
    v = revised(133.33, 1000, 0, 10000, 1);
    EXPECT_EQ(v.stepLength, 3000);  // 10000 / (10 x 0.3333) = 3000.30003
    EXPECT_EQ(v.segmentLength, static_cast<float>(3000 * 1.3333));
    // CLASSIC lengthening: L = P + C.
    v = classic(150, 1000, 0, 10000, 1);
    EXPECT_EQ(v.stepLength, 2000);
    EXPECT_EQ(v.segmentLength, 3000.0f);
    // 300 % lies inside the rule's range, so the step is the rule's 350 for a cycle of 700, and
    // the segment is 350 + 700 = 1050.
    v = classic(300, 700, 0, 10000, 1);
    EXPECT_EQ(v.stepLength, 350);
    EXPECT_EQ(v.segmentLength, 1050.0f);
    // CLASSIC shortening: L = Floor(P x s) of the Double product; 1500 x 0.282
    // is 422.99999999999994, so 422.
    v = classic(28.2, 1077, 0, 10770, 1);
    EXPECT_EQ(v.stepLength, 1500);
    EXPECT_EQ(v.segmentLength, 422.0f);
    // REVISED keeps the product unfloored, so its segment is the float of 422.99999999999994.
    EXPECT_EQ(revised(28.2, 1077, 0, 10770, 1).segmentLength, static_cast<float>(1500 * 0.282));
}

// With spread 1 the whole sound of 4321 frames is a single step and segment. The head start is 0,
// and both the output and the first boundary cover all 8642 samples.
TEST(StretchParameters, TimeFactor100WithoutTranspositionIsOneSegment) {
    for (bool isRevised : {true, false}) {
        StretchParameters v = ComputeStretchParameters(percent(100), 1000, 0, isRevised, 2 * 4321, 2);
        EXPECT_EQ(v.spread, 1.0f);
        EXPECT_EQ(v.stepLength, 4321);
        EXPECT_EQ(v.segmentLength, 4321.0f);
        EXPECT_EQ(v.incomingStart, 0);
        EXPECT_EQ(v.destlen, 2 * 4321);
        EXPECT_EQ(v.firstBoundary, 2 * 4321);
    }
}

// Each row equals (stepLength − segmentLength) × ch. At 150 % the step is 2000 and the segment
// 3000, giving −1000 per channel. At 50 % the segment is 1000, giving +1000.
TEST(StretchParameters, HeadStartsAndFirstBoundary) {
    struct Row {
        double T;
        int ch, B0;
    } rows[] = {{150, 1, -1000}, {150, 2, -2000}, {50, 1, 1000}, {50, 2, 2000}, {100, 2, 0}};
    for (const Row& row : rows) EXPECT_EQ(revised(row.T, 1000, 0, 20000 * row.ch, row.ch).incomingStart, row.B0);
    // A fractional segment end is rounded halves away from zero.
    StretchParameters v = revised(133.33, 1000, 0, 20000, 2);
    EXPECT_EQ(v.firstTarget, v.segmentLength);
    EXPECT_EQ(v.firstBoundary, static_cast<std::int32_t>(std::floor(v.segmentLength + 0.5)) * 2);
}

// cycleCount is 12345 / 1000 = 12.345 as a float, and spread is that times |1.5 − 1|. The step
// divides the frame count by the spread through the same Currency rounding and floor.
TEST(StretchParameters, SpreadIsCycleCountTimesDistanceFromOne) {
    StretchParameters v = revised(150, 1000, 0, 2 * 12345, 2);
    EXPECT_EQ(v.cycleCount, static_cast<float>(12345.0 / 1000));
    EXPECT_EQ(v.spread, static_cast<float>(static_cast<double>(v.cycleCount) * 0.5));
    EXPECT_EQ(v.stepLength, static_cast<std::int32_t>(std::floor(Currency::FromDouble(12345.0 / v.spread).ToDouble())));
}

// A sound shorter than the cycle shortens the cycle to its frame count, but never below 20, as the
// 12-frame row shows. The shortened value is written back into editField2. The history is cleared
// first so that the last check can tell whether the field was touched.
TEST_F(EngineFixture, ShortSoundShortensTheCycleAndShowsIt) {
    struct Row {
        int frames, ch;
        QString shown;
        int cycle;
    } rows[] = {{500, 1, "500", 500}, {12, 1, "20", 20}, {345, 2, "345", 345}};
    for (const Row& row : rows) {
        Load(row.frames, static_cast<std::int16_t>(row.ch), [](int, int) { return 0.25f; });
        window.editField2.text = "1000";
        window.editField2.history.clear();
        Module1.progbarstep = 100.0;
        StretchParameters v = engine::Stage_Parameters(percent(150), 1000, 0, true);
        EXPECT_EQ(v.cycle, row.cycle) << row.frames;
        EXPECT_EQ(v.cycleCount, 1.0f) << row.frames;
        EXPECT_TRUE(v.cycleShortened);
        EXPECT_EQ(window.editField2.text, row.shown) << row.frames;
    }
    // A sound of exactly one cycle keeps the field as it is.
    Load(1000, 1, [](int, int) { return 0.25f; });
    window.editField2.history.clear();
    StretchParameters v = engine::Stage_Parameters(percent(150), 1000, 0, true);
    EXPECT_FALSE(v.cycleShortened);
    EXPECT_EQ(v.cycleCount, 1.0f);
    EXPECT_TRUE(window.editField2.history.isEmpty());
}

// The 16-byte buffer stands for an older result; the stage must replace it rather than reuse it.
// progbarrate is progbarstep per output frame: 50 / (3000 / 2) = 50 / 1500.
TEST_F(EngineFixture, ParameterStageMakesTheNewBufferWithSpareFramesWhenTransposing) {
    Load(1000, 2, [](int, int) { return 0.5f; });
    Module1.progbarstep = 50.0;
    auto old = Module1.y = platform::NewSampleBuffer(16);
    StretchParameters v = engine::Stage_Parameters(percent(150), 1000, 0, true);
    EXPECT_EQ(Module1.destlen, 3000);
    ASSERT_TRUE(Module1.y);
    EXPECT_NE(Module1.y, old);
    EXPECT_EQ(Module1.y->Size(), 3000u * 4);
    EXPECT_DOUBLE_EQ(Module1.progbarrate, 50.0 / 1500);

    // With a transposition the new buffer has four extra samples, two stereo frames, beyond
    // destlen, and they read 0.0.
    v = engine::Stage_Parameters(percent(150), 1000, -3, true);
    EXPECT_EQ(Module1.y->Size(), static_cast<std::size_t>(v.destlen + 4) * 4);
    EXPECT_EQ(At(Module1.y, v.destlen), 0.0f);
    EXPECT_EQ(At(Module1.y, v.destlen + 3), 0.0f);
}

// Each length exceeds the int32 maximum of 2147483647, and the message shows the exact count.
// Classic mono at 80 times gives floor(27999999 × 80) + 1 = 2239999921. The last check, 107374182
// × 20 = 2147483640, still fits.
TEST(StretchParameters, ASoundTooLongToCountIsRefusedWithItsLength) {
    struct Row {
        const char* what;
        double T;
        int n;
        std::int32_t sourcelen, ch;
        bool revised;
        const char* samples;
    } rows[] = {
        {"28 M mono frames stretched 80 times", 2000, 24, 28'000'000, 1, false, "2239999921"},
        {"14 M stereo frames stretched 80 times", 2000, 24, 28'000'000, 2, true, "2240000000"},
        {"120 M frames stretched 20 times", 2000, 0, 120'000'000, 1, true, "2400000000"},
        // Stretched 5 times, then resampled to 20 times the source.
        {"120 M frames lowered two octaves at 2000 %", 2000, -24, 120'000'000, 1, true, "2400000000"},
    };
    for (const Row& row : rows) {
        try {
            ComputeStretchParameters(percent(row.T), 1000, row.n, row.revised, row.sourcelen, row.ch);
            ADD_FAILURE() << row.what << ": not refused";
        } catch (const platform::FrameworkError& error) {
            EXPECT_EQ(error.Number(), platform::error_number::kOutOfBounds) << row.what;
            EXPECT_EQ(error.Message().toStdString(),
                      QString("The processed sound would be too long: %1 samples").arg(row.samples).toStdString())
                << row.what;
        }
    }
    // The longest sound an index counts is still made.
    EXPECT_EQ(revised(2000, 1000, 0, 107'374'182, 1).destlen, 2'147'483'640);
}

// A refused run must leave Module1.y and destlen as the previous run set them. The large sourcelen
// alone triggers the refusal, so the fixture never has to hold 28 M frames.
TEST_F(EngineFixture, ARefusedRunKeepsTheSoundOfTheRunBefore) {
    Load(1000, 1, [](int, int) { return 0.25f; });
    Module1.progbarstep = 50.0;
    engine::Stage_Parameters(percent(150), 1000, 0, true);
    const auto kept = Module1.y;
    const std::int32_t keptLength = Module1.destlen;
    // The loader's length of a 28 M-frame sound, without its samples.
    Module1.sourcelen = 28'000'000;
    EXPECT_THROW(engine::Stage_Parameters(percent(2000), 1000, 24, false), platform::FrameworkError);
    EXPECT_EQ(Module1.y, kept);
    EXPECT_EQ(Module1.destlen, keptLength);
}
