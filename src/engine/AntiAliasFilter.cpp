#include "engine/AntiAliasFilter.h"

#include "engine/ProgressPoints.h"
#include "platform/CooperativeThread.h"
#include "platform/FrameworkError.h"
#include "platform/SampleBuffer.h"
#include "shared/MathExtra.h"
#include "shared/Module1.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace engine {

namespace {

constexpr double kPi = 3.141592654;  // the ten-digit pi the design has always used
// cos^2(pi/8), 2 cos(pi/8), sin^2(pi/8) and 2 sin(pi/8): the pole pair
// positions of the fourth-order prototype, to the digits the design uses.
constexpr double kCos2 = 0.853553390593274;
constexpr double kTwoCos = 1.84775906502257;
constexpr double kSin2 = 0.146446609406726;
constexpr double kTwoSin = 0.76536686473018;

inline float single(double value) { return static_cast<float>(value); }

}  // namespace

AntiAliasDesign DesignAntiAliasFilter(std::int32_t n, double sampleRate) {
    AntiAliasDesign d;
    const double fs = sampleRate;
    const double fc = fs * std::pow(2.0, -static_cast<double>(n) / 12.0) / 2.0;
    d.fc = single(fc);
    d.v = 0.25f;
    // The prewarp takes the cutoff before it is stored.
    d.T = single(std::tan((fc / fs) * kPi));
    d.S = single(Math::SinH(d.v));
    const double cosh = Math::CosH(d.v);
    d.C2 = single(cosh * cosh);
    d.A[0] = single(1.0 / (static_cast<double>(d.C2) - kCos2));
    d.A[1] = single(static_cast<double>(d.T) * d.A[0] * d.S * kTwoCos);
    d.A[2] = single(1.0 / (static_cast<double>(d.C2) - kSin2));
    d.A[3] = single(static_cast<double>(d.T) * d.A[2] * d.S * kTwoSin);
    d.T2 = single(static_cast<double>(d.T) * d.T);

    const double A0 = d.A[0], A1 = d.A[1], A2 = d.A[2], A3 = d.A[3], T2 = d.T2;
    d.g1 = single(1.0 / ((A1 + T2) + A0));
    d.b1 = single(2.0 * (A0 - T2) * d.g1);
    d.b2 = single(((A1 - T2) - A0) * d.g1);
    d.a0 = single(static_cast<double>(d.g1) * T2);
    d.a1 = single(2.0 * d.a0);
    d.a2 = d.a0;
    d.g2 = single(1.0 / ((A3 + T2) + A2));
    d.d1 = single(2.0 * (A2 - T2) * d.g2);
    d.d2 = single(((A3 - T2) - A2) * d.g2);
    d.c0 = single(static_cast<double>(d.g2) * T2);
    d.c1 = single(2.0 * d.c0);
    d.c2 = d.c0;
    return d;
}

namespace {

// One channel's filter: the coefficients as Doubles and the four states.
struct Section {
    double a0, a1, a2, b1, b2, c0, c1, c2, d1, d2;
    float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;

    explicit Section(const AntiAliasDesign& d)
        : a0(d.a0), a1(d.a1), a2(d.a2), b1(d.b1), b2(d.b2), c0(d.c0), c1(d.c1), c2(d.c2), d1(d.d1), d2(d.d2) {}

    float Step(float input) {
        const double u = input;
        // The states are stored in single precision; within the sample the
        // unrounded section output w and filter output o carry on.
        const double w = a0 * u + s1;
        s1 = single((a1 * u + b1 * w) + s2);
        s2 = single(a2 * u + b2 * w);
        const double o = c0 * w + s3;
        s3 = single((c1 * w + d1 * o) + s4);
        s4 = single(c2 * w + d2 * o);
        // Only the output is clipped; the states above kept the overshoot.
        float out = single(o);
        if (out > 1.0f) out = 1.0f;
        if (out < -1.0f) out = -1.0f;
        return out;
    }
};

// Both channels of a stereo sound as the two lanes of one double vector:
// lane 0 the left recursion, lane 1 the right. Each lane does the very
// operations of Section::Step in the same order, in IEEE double, and rounds
// to single precision where it does (SSE2 rounds each lane as the scalar
// instructions do); the states are kept as the Doubles of their Singles.
struct StereoSection {
    __m128d a0, a1, a2, b1, b2, c0, c1, c2, d1, d2;
    __m128d s1 = _mm_setzero_pd(), s2 = _mm_setzero_pd(), s3 = _mm_setzero_pd(), s4 = _mm_setzero_pd();

    explicit StereoSection(const AntiAliasDesign& d)
        : a0(_mm_set1_pd(d.a0)), a1(_mm_set1_pd(d.a1)), a2(_mm_set1_pd(d.a2)), b1(_mm_set1_pd(d.b1)),
          b2(_mm_set1_pd(d.b2)), c0(_mm_set1_pd(d.c0)), c1(_mm_set1_pd(d.c1)), c2(_mm_set1_pd(d.c2)),
          d1(_mm_set1_pd(d.d1)), d2(_mm_set1_pd(d.d2)) {}

    static __m128d single(__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }

    // One frame at `frame` (two samples), filtered in place.
    void Step(float* frame) {
        const __m128d u = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(frame))));
        const __m128d w = _mm_add_pd(_mm_mul_pd(a0, u), s1);
        s1 = single(_mm_add_pd(_mm_add_pd(_mm_mul_pd(a1, u), _mm_mul_pd(b1, w)), s2));
        s2 = single(_mm_add_pd(_mm_mul_pd(a2, u), _mm_mul_pd(b2, w)));
        const __m128d o = _mm_add_pd(_mm_mul_pd(c0, w), s3);
        s3 = single(_mm_add_pd(_mm_add_pd(_mm_mul_pd(c1, w), _mm_mul_pd(d1, o)), s4));
        s4 = single(_mm_add_pd(_mm_mul_pd(c2, w), _mm_mul_pd(d2, o)));
        // min(1, v) is 1 only when 1 < v, max(-1, v) is -1 only when -1 > v,
        // as the comparisons of Section::Step clip (a value that is not a
        // number passes both).
        __m128 out = _mm_cvtpd_ps(o);
        out = _mm_max_ps(_mm_set1_ps(-1.0f), _mm_min_ps(_mm_set1_ps(1.0f), out));
        _mm_storel_pi(reinterpret_cast<__m64*>(frame), out);
    }
};

// Samples filtered between two looks at how far the stretch has got.
constexpr std::int32_t kBlockSamples = std::int32_t{1} << 15;

}  // namespace

FilterAhead::FilterAhead(const AntiAliasDesign& d, const platform::SampleBufferPtr& y, std::int32_t destlen,
                         std::int32_t ch, std::shared_ptr<const platform::Frontier> stretched) {
    if (!y) throw platform::FrameworkError(platform::error_number::kNilObject, "Nil object");
    if (!stretched) throw platform::FrameworkError(platform::error_number::kNilObject, "Nil object");
    const std::int32_t n = std::max(destlen, 0);
    // Every sample the passes visit lies within the first destlen; checked once.
    float* const samples = y->Singles(0, static_cast<std::size_t>(n));
    // Each channel is filtered on its own, from rest, one after the other.
    // Stereo channels are independent filters of the same length, so the
    // first pass runs both recursions as two lanes (twice the work per step
    // for the same wait on each recursion) and the second has nothing left.
    thread_ = std::make_unique<platform::BackgroundThread>(
        [d, n, ch, buffer = y, samples, stretched = std::move(stretched), filtered = filtered_](
            const std::atomic<bool>& stop) {
            for (std::int32_t c = 0; c < ch; ++c) {
                const std::int64_t passStart = std::int64_t{c} * n;
                if (ch == 2 && c == 1) {
                    filtered->Publish(2 * std::int64_t{n});
                    break;
                }
                Section one(d);
                StereoSection both(d);
                for (std::int32_t i = 0; i <= n - 1;) {
                    const std::int32_t blockEnd = static_cast<std::int32_t>(std::min<std::int64_t>(
                        std::int64_t{i} + kBlockSamples, n));
                    if (!platform::BackgroundThread::Await(*stretched, blockEnd, stop)) return;
                    if (ch == 2)
                        for (; i < blockEnd; i += 2) both.Step(samples + i);
                    else
                        for (; i < blockEnd; i += ch) samples[i + c] = one.Step(samples[i + c]);
                    filtered->Publish(passStart + std::min(i, n));
                }
                filtered->Publish(passStart + n);
            }
        });
}

FilterAhead::~FilterAhead() = default;

bool Stage_Filter(const AntiAliasDesign& d, FilterAhead* ahead) {
    const platform::SampleBufferPtr yBuffer = Module1.y;  // alive across the yields
    if (!yBuffer) throw platform::FrameworkError(platform::error_number::kNilObject, "Nil object");
    const std::int32_t ch = Module1.wave2.NumChannels;
    const std::int32_t destlen = Module1.destlen;

    // Without a filter already following the stretch, one starts here on the
    // finished stretch.
    const auto stretched = std::make_shared<platform::Frontier>();
    stretched->Publish(destlen);
    std::unique_ptr<FilterAhead> own;
    if (ahead == nullptr) {
        own = std::make_unique<FilterAhead>(d, yBuffer, destlen, ch, stretched);
        ahead = own.get();
    }

    // The progress points, the bar and the cancel of one pass per channel,
    // as the sample loops have always had them, each waiting for the filter
    // to have got that far.
    Module1.progbarrate = Module1.progbarstep / destlen;
    ProgressPoints progress;
    for (std::int32_t c = 0; c < ch; ++c) {
        const bool done = progress.FollowPasses(
            destlen, ch, [&](std::int32_t i) { ahead->WaitFor(std::int64_t{c} * destlen + i); });
        if (!done) return false;
        progress.Restart();
        platform::Yield();
    }
    return true;
}

}  // namespace engine
