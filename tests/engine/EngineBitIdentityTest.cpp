// The engine's loops are written for speed (raw buffer pointers, a table of
// sine gains, both filter channels at once). These tests run the same jobs
// through the plain per-sample form of every stage, written out below as it
// reads step by step, and demand the same bits, lengths, gain and captions.
#include "engine/AntiAliasFilter.h"
#include "engine/EngineFixture.h"
#include "engine/PlainStages.h"
#include "engine/StretchParameters.h"
#include "shared/Math.h"
#include "shared/MathExtra.h"

#include <cmath>
#include <cstring>

using engine::StretchParameters;
using platform::Currency;

namespace {

constexpr double kPi = 3.141592654;

// The stretch, one pass per output frame or segment boundary.
std::vector<float> plainStretch(const std::vector<float>& x, const StretchParameters& v, std::int32_t destlen,
                                std::size_t spare, bool recordPeak, float& peak) {
    std::vector<float> y(static_cast<std::size_t>(destlen) + spare, 0.0f);
    const std::int32_t ch = v.channels;
    const auto sourcelen = static_cast<std::int32_t>(x.size());
    const std::int32_t last = sourcelen - 1;
    const double s = v.stretch.ToDouble();
    const float L = v.segmentLength;
    const double D = static_cast<double>(L) * ch - 1.0;
    auto in = [&](std::int32_t k) { return k >= 0 && k <= last; };
    auto wraps = [&](std::int32_t k) { return s < 1.0 && k > last && sourcelen > 0; };
    auto at = [&](std::int32_t k) { return x[static_cast<std::size_t>(k)]; };
    auto wrapped = [&](std::int32_t k) { return x[static_cast<std::size_t>(k % sourcelen)]; };

    std::int32_t i = 0, A = 0, B = v.incomingStart, fade = 0, segmentStart = 0;
    float target = v.firstTarget;
    std::int32_t boundary = v.firstBoundary;
    while (i <= destlen - 1) {
        if (i < boundary) {
            const double p = fade / D;
            for (std::int32_t c = 0; c < ch; ++c) {
                float out = 0.0f, inc = 0.0f;
                if (v.revised) {
                    if (in(A)) {
                        const float gA = D > 0.0 ? static_cast<float>(std::sin((p / 2.0 + 0.5) * kPi)) : 1.0f;
                        out = at(A + c) * gA;
                    }
                    if (in(B)) {
                        const float gB = D > 0.0 ? static_cast<float>(std::sin((p / 2.0) * kPi)) : 0.0f;
                        inc = at(B + c) * gB;
                    }
                } else {
                    float gA = 1.0f, gB = 0.0f;
                    if (D > 0.0) {
                        gA = static_cast<float>(1.0 - p);
                        gB = static_cast<float>(p);
                    }
                    if (in(A) && last > 0)
                        out = at(A + c) * gA;
                    else if (wraps(A))
                        out = wrapped(A + c) * gA;
                    if (in(B))
                        inc = at(B + c) * gB;
                    else if (wraps(B))
                        inc = wrapped(B + c) * gB;
                }
                const float value = clip(out + inc);
                if (recordPeak && std::abs(value) > peak) peak = std::abs(value);
                y[static_cast<std::size_t>(i + c)] = value;
            }
            fade += ch;
            B += ch;
            A += ch;
        } else {
            A = B;
            segmentStart += v.stepLength;
            B = (s > 1.0 ? segmentStart - v.cycle : segmentStart + v.cycle) * ch;
            target = target + L;
            boundary = static_cast<std::int32_t>(static_cast<double>(Math::RoundOff(target)) * ch);
            fade = 0;
            i -= ch;
        }
        i += ch;
    }
    return y;
}

struct PlainResult {
    std::vector<float> y;
    std::int32_t destlen = 0;
    float normalize = 0;
};

// A whole run in the plain form, from the same parameters.
PlainResult plainRun(const std::vector<float>& x, std::int32_t ch, double percent, std::int32_t cycle,
                     std::int32_t n, bool revised, std::int32_t sampleRate, float sourcepeak) {
    const auto sourcelen = static_cast<std::int32_t>(x.size());
    const StretchParameters v =
        engine::ComputeStretchParameters(Currency::FromDouble(percent), cycle, n, revised, sourcelen, ch);
    float peak = 0.0f;
    PlainResult r;
    r.destlen = v.destlen;
    r.y = plainStretch(x, v, v.destlen, n != 0 ? 2 * static_cast<std::size_t>(ch) : 0, n == 0, peak);
    if (n > 0) plainFilter(r.y, r.destlen, ch, engine::DesignAntiAliasFilter(n, sampleRate));
    if (n != 0) {
        std::int32_t outputLength = sourcelen;
        if (v.resampleRatio.ToDouble() != 0.0)
            outputLength = static_cast<std::int32_t>(
                               std::ceil((static_cast<double>(sourcelen) / ch) * v.resampleRatio.ToDouble())) *
                           ch;
        r.y = plainResample(r.y, r.destlen, outputLength, ch, peak);
        r.destlen = outputLength;
    }
    if (peak == 0.0f) peak = sourcepeak;
    r.normalize = peak == 0.0f ? 1.0f : sourcepeak / peak;
    r.y.resize(static_cast<std::size_t>(r.destlen));
    return r;
}

std::vector<std::uint32_t> bitsOf(const std::vector<float>& values) {
    std::vector<std::uint32_t> bits(values.size());
    if (!values.empty()) std::memcpy(bits.data(), values.data(), values.size() * 4);
    return bits;
}

// Loud enough to clip under REVISED's gains, with a few samples beyond
// full scale as a float source may have; the channels differ.
float loudSignal(int frame, int channel) {
    const double t = frame / 44100.0;
    double v = 0.8 * std::sin(2 * M_PI * (330 + 110 * channel) * t) + 0.25 * std::sin(2 * M_PI * 5100 * t);
    if (frame % 997 == 13) v = channel == 0 ? 1.4 : -1.3;
    return static_cast<float>(v);
}

struct Job {
    double percent;
    std::int32_t cycle;
    std::int32_t n;
};

}  // namespace

class EngineBitIdentity : public EngineFixture {
protected:
    // Runs the engine as a preview and compares it with the plain form.
    void Expect(const Job& job, bool revised, std::int16_t channels, std::int32_t frames, std::int32_t rate) {
        Load(frames, channels, loudSignal, rate);
        const std::vector<float> x = Samples(Module1.x, Module1.sourcelen);
        const PlainResult want =
            plainRun(x, channels, job.percent, job.cycle, job.n, revised, rate, Module1.sourcepeak);

        window.ShowParameters(QString::number(job.percent) + "%", QString::number(job.cycle), QString::number(job.n),
                              revised);
        Module1.previewing = true;
        Sound_Process(Currency::FromDouble(job.percent), job.cycle, job.n);

        SCOPED_TRACE(testing::Message() << job.percent << "% cycle " << job.cycle << " n " << job.n
                                        << (revised ? " REVISED " : " CLASSIC ") << channels << " ch, "
                                        << frames << " frames at " << rate);
        ASSERT_TRUE(Module1.y);
        ASSERT_EQ(Module1.destlen, want.destlen);
        EXPECT_EQ(Module1.sourcelen, frames * channels);
        EXPECT_EQ(bitsOf(Samples(Module1.y, Module1.destlen)), bitsOf(want.y));
        EXPECT_EQ(Module1.normalize, want.normalize);
        EXPECT_EQ(window.button_Preview.text, "100%");
    }
};

TEST_F(EngineBitIdentity, EveryJobMatchesThePlainPerSampleForm) {
    const Job jobs[] = {
        {150, 1000, 0}, {150, 1000, 5},  {100, 1000, 5},  {100, 1000, 12}, {100, 1000, -12}, {25, 20, 0},
        {33.25, 100, -1}, {50, 1000, 0}, {75, 333, 3},   {99.5, 200, 0},  {100, 1000, 0},   {101, 50, 0},
        {119, 1000, 0},   {120, 1000, 0}, {201, 1000, 7}, {250, 2000, -7}, {1000, 20, 24},   {2000, 20, -24},
        {150, 20, 1},     {400, 1000, 24}, {100, 20, -1},  {60, 2000, 2},
    };
    for (const Job& job : jobs)
        for (bool revised : {true, false})
            for (std::int16_t channels : {std::int16_t{1}, std::int16_t{2}}) Expect(job, revised, channels, 12000, 44100);
}

// Sounds shorter than one cycle, of one segment, and at other sample rates
// (the filter's design follows the rate).
TEST_F(EngineBitIdentity, ShortSoundsAndOtherRates) {
    struct Case {
        Job job;
        std::int32_t frames, rate;
    };
    const Case cases[] = {
        {{150, 1000, 0}, 500, 44100},  {{150, 1000, 5}, 500, 44100},  {{50, 1000, 0}, 12, 44100},
        {{100, 1000, 3}, 30, 8000},    {{200, 100, 12}, 4000, 8000},  {{100, 100, 9}, 5000, 96000},
        {{100.01, 2000, 0}, 9000, 44100}, {{300, 1000, -3}, 25, 22050},
    };
    for (const Case& c : cases)
        for (bool revised : {true, false})
            for (std::int16_t channels : {std::int16_t{1}, std::int16_t{2}}) Expect(c.job, revised, channels, c.frames, c.rate);
}

// The progress captions of a save run are those of the plain loops: the
// points fall at the same indices and show the same percentages.
TEST_F(EngineBitIdentity, CaptionsOfASaveRunAreUnchanged) {
    Load(100000, 2, loudSignal);
    Run(false, "150%", "1000", "5");
    EXPECT_EQ(window.button_Save.history.join(" ").toStdString(), "3% 6% 9% 12% 16% 19% 22% 25% 27% 28% 30% 31% 33% 34% 36% 37% 39% 41% 42% 44% 45% 47% 48% 50% "
              "54% 58% 63% 67% 71% 79% 83% 87% 92% 96% 100%");
}

// Sounds long enough that the stages cut their work into many pieces done on
// other cores: the pieces must join without a seam.
TEST_F(EngineBitIdentity, LongSoundsMatchThePlainFormAcrossTheirWholeLength) {
    const Job jobs[] = {{150, 1000, 0}, {150, 1000, 5}, {100, 1000, -12}, {50, 333, 3}, {75, 20, 0}};
    for (const Job& job : jobs)
        for (bool revised : {true, false})
            for (std::int16_t channels : {std::int16_t{1}, std::int16_t{2}}) Expect(job, revised, channels, 400000, 44100);
}
