#include "engine/CrossfadeStretch.h"
#include "engine/EngineFixture.h"
#include "engine/StretchParameters.h"
#include "platform/BackgroundThread.h"
#include "platform/CooperativeThread.h"
#include "shared/Math.h"
#include "support/EventLoopTurns.h"

#include <QCoreApplication>
#include <QTimer>
#include <cmath>

using engine::StretchParameters;
using platform::Currency;

namespace {

// A busy, deterministic test signal in about -0.72..0.72; the right channel
// differs from the left.
float busySignal(int frame, int channel) {
    const int k = frame * 7919 + channel * 104729;
    return static_cast<float>(k % 2001 - 1000) / 1400.0f;
}

// A rising ramp: each source frame recognisable in the output.
float ramp(int frame, int) { return static_cast<float>(frame + 1) / 16384.0f; }

// The stretch written segment by segment: segment k covers output frames
// [b(k), b(k+1)) with b from the running single-precision target; its heads
// start where the previous incoming head ended (outgoing) and one cycle off
// the segment start k x P (incoming).
std::vector<float> segmentWalk(const std::vector<float>& x, int ch, int destFrames, const StretchParameters& v) {
    const int sourcelen = static_cast<int>(x.size());
    const double s = v.stretch.ToDouble();
    const double D = static_cast<double>(v.segmentLength) * ch - 1.0;
    std::vector<int> starts{0};
    float target = v.segmentLength;
    while (starts.back() < destFrames) {
        starts.push_back(static_cast<int>(Math::RoundOff(target)));
        target = target + v.segmentLength;
    }
    auto read = [&](int index, float gain, bool outgoing) -> float {
        if (index >= 0 && index < sourcelen && (v.revised || !outgoing || sourcelen > 1)) return x[index] * gain;
        if (!v.revised && s < 1.0 && index >= sourcelen) return x[index % sourcelen] * gain;
        return 0.0f;
    };
    std::vector<float> y(static_cast<std::size_t>(destFrames * ch));
    int aStart = 0;
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        const int segmentStart = static_cast<int>(k) * v.stepLength;
        const int bStart = k == 0 ? v.incomingStart / ch : (s > 1.0 ? segmentStart - v.cycle : segmentStart + v.cycle);
        for (int f = starts[k]; f < std::min(starts[k + 1], destFrames); ++f) {
            const int m = f - starts[k];
            const double p = m * ch / D;
            float gA, gB;
            if (v.revised) {
                gA = static_cast<float>(std::sin((p / 2 + 0.5) * 3.141592654));
                gB = static_cast<float>(std::sin(p / 2 * 3.141592654));
            } else {
                gA = static_cast<float>(1.0 - p);
                gB = static_cast<float>(p);
            }
            for (int c = 0; c < ch; ++c) {
                float value = read((aStart + m) * ch + c, gA, true) + read((bStart + m) * ch + c, gB, false);
                value = std::clamp(value, -1.0f, 1.0f);
                y[static_cast<std::size_t>(f * ch + c)] = value;
            }
        }
        aStart = bStart + (starts[k + 1] - starts[k]);
    }
    return y;
}

std::vector<float> sourceSamples() { return EngineFixture::Samples(Module1.x, Module1.sourcelen); }

}  // namespace

class CrossfadeStretch : public EngineFixture {};

TEST_F(CrossfadeStretch, OutputFollowsTheSegmentWalk) {
    struct Row {
        const char* name;
        bool revised;
        QString timeFactor, cycle;
        int frames, ch;
    } rows[] = {
        {"REVISED 150% mono", true, "150%", "1000", 10000, 1},
        {"REVISED 175% fractional segments", true, "175%", "100", 1000, 1},
        {"REVISED 50% shortening", true, "50%", "1000", 10000, 1},
        {"REVISED 300% stereo", true, "300%", "500", 3000, 2},
        {"REVISED 133.33% stereo", true, "133.33%", "20", 800, 2},
        {"CLASSIC 150% stereo", false, "150%", "1000", 5000, 2},
        {"CLASSIC 40% wraps", false, "40%", "100", 1000, 1},
        {"CLASSIC 73.5% odd length", false, "73.5%", "20", 997, 1},
        {"CLASSIC 25% stereo wraps", false, "25%", "64", 300, 2},
        {"CLASSIC 1200% rule", false, "1200%", "300", 700, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Load(row.frames, static_cast<std::int16_t>(row.ch), busySignal);
        const std::vector<float> x = sourceSamples();
        Run(true, row.timeFactor, row.cycle, "0", row.revised);
        const StretchParameters v = engine::ComputeStretchParameters(
            Currency::FromDouble(QString(row.timeFactor).remove('%').toDouble()), row.cycle.toInt(), 0, row.revised,
            Module1.sourcelen, row.ch);
        ASSERT_EQ(Module1.destlen, v.destlen);
        const std::vector<float> expected = segmentWalk(x, row.ch, v.destlen / row.ch, v);
        const std::vector<float> actual = Samples(Module1.y, Module1.destlen);
        int mismatches = 0;
        for (std::size_t k = 0; k < expected.size() && mismatches < 5; ++k)
            if (actual[k] != expected[k]) {
                ++mismatches;
                ADD_FAILURE() << "sample " << k << ": " << actual[k] << " expected " << expected[k];
            }
    }
}

TEST_F(CrossfadeStretch, Revised150PercentHeadsOnARamp) {
    // Mono, cycle 1000, 10000 frames: P = 2000, L = 3000.
    Load(10000, 1, ramp);
    Run(true, "150%", "1000", "0", true);
    ASSERT_EQ(Module1.destlen, 15000);
    const auto x = [](int frame) { return ramp(frame, 0); };
    const auto y = [](int frame) { return At(Module1.y, frame); };
    const auto gA = [](int m) { return static_cast<float>(std::sin((m / 2999.0 / 2 + 0.5) * 3.141592654)); };
    const auto gB = [](int m) { return static_cast<float>(std::sin(m / 2999.0 / 2 * 3.141592654)); };
    // First segment: the incoming head starts at frame -1000 and is silent for
    // 1000 frames, then brings frames 0.. in.
    EXPECT_EQ(y(0), x(0));
    EXPECT_EQ(y(999), x(999) * gA(999));
    EXPECT_EQ(y(1000), x(1000) * gA(1000) + x(0) * gB(1000));
    EXPECT_EQ(y(2999), x(2999) * gA(2999) + x(1999) * gB(2999));
    // At output frame 3000 the outgoing head goes on at source frame 2000,
    // at full gain, while the new incoming head starts at frame 1000.
    EXPECT_EQ(y(3000), x(2000));
    EXPECT_EQ(y(3001), x(2001) * gA(1) + x(1001) * gB(1));
    // Every segment starts where the previous incoming head stopped.
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(y(3000 * k), x(2000 * k)) << k;
    // Past the end of the source REVISED reads silence: the last segment's
    // outgoing head (from frame 8000) runs out, its incoming head (from 7000)
    // reaches the last frame exactly at the end.
    EXPECT_EQ(y(12000 + 1999), x(9999) * gA(1999) + x(8999) * gB(1999));
    EXPECT_EQ(y(12000 + 2000), x(9000) * gB(2000));
    EXPECT_EQ(y(14999), x(9999) * gB(2999));
}

TEST_F(CrossfadeStretch, Revised50PercentCrossfadesNeighbouringCycles) {
    // P = 2000, L = 1000: [start, start + 1000) fades out against
    // [start + 1000, start + 2000) fading in.
    Load(10000, 1, ramp);
    Run(true, "50%", "1000", "0", true);
    ASSERT_EQ(Module1.destlen, 5000);
    const auto g = [](int m, double phase) { return static_cast<float>(std::sin((m / 999.0 / 2 + phase) * 3.141592654)); };
    for (int k = 0; k < 5; ++k)
        for (int m : {0, 1, 500, 999})
            EXPECT_EQ(At(Module1.y, 1000 * k + m),
                      ramp(2000 * k + m, 0) * g(m, 0.5) + ramp(2000 * k + 1000 + m, 0) * g(m, 0.0))
                << k << "/" << m;
}

TEST_F(CrossfadeStretch, AtTimeFactor100ClassicGivesTheSourceAndRevisedItsSineGain) {
    Load(4001, 1, busySignal);
    const std::vector<float> x = sourceSamples();
    Run(true, "100%", "1000", "0", false);
    ASSERT_EQ(Module1.destlen, 4001);
    for (int k = 0; k < 4001; ++k) EXPECT_NEAR(At(Module1.y, k), x[static_cast<std::size_t>(k)], 1.2e-7) << k;

    // REVISED: cos + sin of the fade, √2 in the middle of the sound.
    Load(4001, 1, [](int, int) { return 0.5f; });
    Run(true, "100%", "1000", "0", true);
    EXPECT_EQ(At(Module1.y, 0), 0.5f);
    EXPECT_NEAR(At(Module1.y, 2000), 0.5 * std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(At(Module1.y, 4000), 0.5f, 1e-6);
    // Loud passages in the middle are clipped.
    Load(4001, 1, [](int, int) { return -0.9f; });
    Run(true, "100%", "1000", "0", true);
    EXPECT_EQ(At(Module1.y, 2000), -1.0f);
    EXPECT_EQ(Module1.normalize, 0.9f / 1.0f);
}

TEST_F(CrossfadeStretch, ClassicShorteningWrapsToTheStartWhereRevisedIsSilent) {
    // 40 %, cycle 100, 1000 frames: P = 166, L = 66, 400 output frames; the
    // last segment's incoming head starts at frame 1096, past the end.
    Load(1000, 1, ramp);
    Run(true, "40%", "100", "0", false);
    ASSERT_EQ(Module1.destlen, 400);
    const float wrapped = ramp(997, 0) * static_cast<float>(1.0 - 1.0 / 65) + ramp(97, 0) * static_cast<float>(1.0 / 65);
    EXPECT_EQ(At(Module1.y, 397), wrapped);
    EXPECT_NEAR(At(Module1.y, 397) - ramp(997, 0) * static_cast<float>(1.0 - 1.0 / 65), ramp(97, 0) / 65, 1e-8)
        << "the start of the sound is mixed in";

    // REVISED reads nothing there.
    Run(true, "40%", "100", "0", true);
    const StretchParameters v = engine::ComputeStretchParameters(Currency::FromInt(40), 100, 0, true, 1000, 1);
    const std::vector<float> expected = segmentWalk(sourceSamples(), 1, v.destlen, v);
    EXPECT_EQ(Samples(Module1.y, Module1.destlen), expected);
}

TEST_F(CrossfadeStretch, ClassicHeadFarPastTheEndOfAShortSoundStaysInsideIt) {
    // 20 stereo frames, 25 % and two octaves down: s = 0.0625, P = 21, L = 1.
    // The second segment's heads start at frames 21 and 41, so index minus
    // the length would still lie past the end; the head reads on from the start.
    Load(20, 2, busySignal);
    window.option_Revised.value = false;
    Module1.progbarstep = 50.0;
    const StretchParameters v = engine::Stage_Parameters(Currency::FromInt(25), 20, -24, false);
    ASSERT_EQ(v.stepLength, 21);
    ASSERT_EQ(v.segmentLength, 1.0f);
    ASSERT_EQ(Module1.destlen, 4);
    float peak = 0;
    ASSERT_TRUE(engine::Stage_Stretch(v, -24, peak));
    EXPECT_EQ(Samples(Module1.y, 4), (std::vector<float>{busySignal(0, 0), busySignal(0, 1), busySignal(1, 0), busySignal(1, 1)}));

    // The whole run completes, resampled to ceil(20 x 0.25) frames.
    Run(true, "25%", "20", "-24", false);
    EXPECT_TRUE(Module1.processcomplete);
    EXPECT_EQ(Module1.destlen, 10);
}

TEST_F(CrossfadeStretch, StereoFramesKeepTheirChannelsPaired) {
    Load(3000, 2, [](int frame, int channel) { return (channel == 0 ? 1.0f : -1.0f) * ramp(frame, 0); });
    for (bool revised : {true, false}) {
        Run(true, "137.5%", "300", "0", revised);
        for (int k = 0; k < Module1.destlen; k += 2) ASSERT_EQ(At(Module1.y, k + 1), -At(Module1.y, k)) << k;
    }
}

TEST_F(CrossfadeStretch, PeakIsRecordedOnlyWithoutTransposition) {
    Load(5000, 1, busySignal);
    window.option_Revised.value = true;
    Module1.progbarstep = 100.0;
    for (int n : {0, 3, -3}) {
        const StretchParameters v = engine::Stage_Parameters(Currency::FromInt(150), 1000, n, true);
        float peak = 0;
        ASSERT_TRUE(engine::Stage_Stretch(v, n, peak));
        EXPECT_EQ(peak, n == 0 ? PeakOf(Module1.y, Module1.destlen) : 0.0f) << n;
    }
}

TEST_F(CrossfadeStretch, ProgressOfTheStageIsFramesDoneTimesTheRate) {
    Load(40000, 2, busySignal);  // 60000 output frames: progress points after samples 50000 and 100000
    Run(true, "150%", "1000", "0", true);
    EXPECT_EQ(window.button_Preview.history, (QStringList{"42%", "83%", "100%"}));
    EXPECT_NEAR(Module1.progbar, 59999 * (100.0 / 60000), 1e-9);
}

TEST_F(CrossfadeStretch, ACancelReachesALongStretchWhileItFindsWhereEachChunkStarts) {
    // Raised two octaves at 2000 % with the shortest cycle: segments of 21
    // frames over a quarter of a billion output frames. The stretched
    // buffer's pages are fresh and untouched, so it costs no memory unless
    // frames are made.
    Load(3'400'000, 1, [](int frame, int) { return static_cast<float>(frame % 200 - 100) / 128.0f; });
    window.option_Revised.value = false;
    const StretchParameters v = engine::ComputeStretchParameters(Currency::FromInt(2000), 20, 24, false,
                                                                 Module1.sourcelen, 1);
    ASSERT_EQ(v.segmentLength, 21.0f);
    Module1.destlen = v.destlen;
    Module1.y = platform::NewSampleBuffer(static_cast<std::size_t>(v.destlen + 2) * 4);
    Module1.interval = 50000;
    Module1.progbarstep = 25.0;
    Module1.progbarrate = Module1.progbarstep / v.destlen;

    platform::Frontier made;
    bool finished = true, clicked = false;
    platform::CooperativeThread worker;
    worker.SetBody([&] {
        float peak = 0;
        finished = engine::Stage_Stretch(v, 24, peak, &made);
    });
    // The busy button clicked at the event loop's first turn after the start.
    QTimer click;
    QObject::connect(&click, &QTimer::timeout, [&] {
        if (clicked || !worker.IsRunning()) return;
        Module1.canceltask = clicked = true;
    });
    click.start(1);
    worker.Run();
    TurnEventLoopWhile([&] { return worker.IsRunning(); }, 120000);

    ASSERT_FALSE(worker.IsRunning());
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(Module1.canceltask);
    // Chunks are made only once every start is known, and the first point
    // of the frame loop comes after the first chunk: nothing was made, so
    // the cancel came while the starts were being found.
    EXPECT_EQ(made.Reached(), 0);
    EXPECT_TRUE(window.button_Save.history.isEmpty()) << "no progress shown before any frame was made";
}
