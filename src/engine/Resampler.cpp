#include "engine/Resampler.h"

#include "engine/ProgressPoints.h"
#include "platform/CooperativeThread.h"
#include "platform/FrameworkError.h"
#include "platform/SampleBuffer.h"
#include "shared/MathExtra.h"
#include "shared/RepeatedAddition.h"
#include "shared/Module1.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace engine {

namespace {

// Gives `sourcelen` back the source's length however the stage ends, so that
// playing or processing the source afterwards sees all of it.
class SourceLengthKeeper {
public:
    SourceLengthKeeper() : saved_(Module1.sourcelen) {}
    ~SourceLengthKeeper() { Module1.sourcelen = saved_; }
    SourceLengthKeeper(const SourceLengthKeeper&) = delete;
    SourceLengthKeeper& operator=(const SourceLengthKeeper&) = delete;

private:
    std::int32_t saved_;
};

inline float clipped(float v) {
    if (v > 1.0f) return 1.0f;
    if (v < -1.0f) return -1.0f;
    return v;
}

// The peak is kept in a register through the loop and handed back however
// the loop ends.
struct PeakKeeper {
    float& out;
    float value;
    ~PeakKeeper() { out = value; }
};

// The value at X of the line through (X1, Y1) and (X1 + Ch, Y2), exactly as
// Math::FindYForX forms it: its divisor X1 - X2 is -Ch, a power of two, so
// the division is the multiplication by -1 / Ch to the last bit. The factor
// is hidden from the compiler, which would otherwise make the product by -1
// a change of sign, and that also flips the sign of a value that is not a
// number, where the division keeps it.
template <int Ch>
inline float lineThrough(double X, double X1, double Y1, double Y2) {
    double inverse = -1.0 / Ch;
    asm("" : "+x"(inverse));
    const double m = (Y1 - Y2) * inverse;
    const double b = Y1 - m * X1;
    return static_cast<float>(static_cast<double>(static_cast<float>(m)) * X + b);
}

// The interpolation of one output frame: the line through the frames at and
// after the read position X, each channel's value clipped, the peak raised.
// The left neighbour is floor(X / Ch) x Ch; X is never negative here (the
// caller checks), so the floor of X / Ch is its truncation.
template <int Ch>
struct FrameReader;

// Mono: one line per frame.
template <>
struct FrameReader<1> {
    float peak;
    explicit FrameReader(float start) : peak(start) {}

    void Read(const float* y, double X, float* out) {
        const auto j = static_cast<std::int32_t>(X);
        const float value = clipped(lineThrough<1>(X, j, y[j], y[j + 1]));
        if (std::abs(value) > peak) peak = std::abs(value);
        *out = value;
    }
    float Peak() const { return peak; }
};

// Two samples from memory into the low lanes.
inline __m128 twoSamples(const float* at) {
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
}

// Stereo: both channels' lines as the two lanes of one double vector. Lane 1
// reads the sample after lane 0's at X + 1.0; each lane does the very
// operations of the one-channel form, in the same order, in IEEE double and
// single precision (SSE2 rounds each as the scalar instructions do).
template <>
struct FrameReader<2> {
    __m128 peak;  // lane 0: left, lane 1: right
    explicit FrameReader(float start) : peak(_mm_set1_ps(start)) {}

    void Read(const float* y, double X, float* out) {
        const auto j = static_cast<std::int32_t>(X * 0.5) * 2;
        const __m128d X1 = _mm_cvtepi32_pd(_mm_set_epi32(0, 0, j + 1, j));
        const __m128d Y1 = _mm_cvtps_pd(twoSamples(y + j));
        const __m128d Y2 = _mm_cvtps_pd(twoSamples(y + j + 2));
        const __m128d at = _mm_add_pd(_mm_set1_pd(X), _mm_set_pd(1.0, 0.0));
        // The slope: (Y1 - Y2) / (X1 - X2), the divisor -2.
        const __m128d m = _mm_mul_pd(_mm_sub_pd(Y1, Y2), _mm_set1_pd(-0.5));
        const __m128d b = _mm_sub_pd(Y1, _mm_mul_pd(m, X1));
        const __m128d mSingle = _mm_cvtps_pd(_mm_cvtpd_ps(m));
        __m128 value = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(mSingle, at), b));
        // min(1, v) is 1 only when 1 < v, max(-1, v) is -1 only when -1 > v:
        // a value that is not a number passes both, as it passes the
        // comparisons of the one-channel form.
        value = _mm_max_ps(_mm_set1_ps(-1.0f), _mm_min_ps(_mm_set1_ps(1.0f), value));
        // max(|v|, peak) takes |v| only when it is greater, as the
        // one-channel form raises its peak.
        const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), value);
        peak = _mm_max_ps(magnitude, peak);
        _mm_storel_pi(reinterpret_cast<__m64*>(out), value);
    }
    // The larger of the two lanes' peaks: the largest of all the values.
    float Peak() const {
        const float left = _mm_cvtss_f32(peak);
        const float right = _mm_cvtss_f32(_mm_shuffle_ps(peak, peak, 1));
        return right > left ? right : left;
    }
};

template <int Ch>
bool resampleLoop(const float* y, float* out, std::int32_t destlen, std::int32_t outputLength,
                  ProgressPoints& progress, float& peak) {
    const std::int32_t span = outputLength - Ch;
    const double progbarrate = Module1.progbarrate;
    const double last = static_cast<double>(destlen - 1);
    // The peak stays in a register through the loop and is handed back at
    // each progress point and at the end.
    FrameReader<Ch> reader(peak);
    std::int32_t i = 0;
    while (i <= outputLength - 1) {
        peak = reader.Peak();
        if (progress.CancelAt(i)) return false;
        // The frames up to the next progress point whose yields would only
        // count down run without a call.
        const std::int32_t limit = std::min(progress.Threshold(), outputLength - 1);
        const int passes = platform::RunQuietBatch(i, Ch, limit, [&](std::int32_t k) {
            const float fraction = span > 0 ? static_cast<float>(static_cast<double>(k) / span) : 0.0f;
            reader.Read(y, last * fraction, out + k);
        });
        // The bar grows by the rate once per pass, added up as the passes
        // would add it.
        Module1.progbar = AddRepeatedly(Module1.progbar, progbarrate, passes);
        platform::EndQuietBatch(passes);
    }
    peak = reader.Peak();
    return true;
}

// The same for any channel count and any stretched length, the left
// neighbour by the floor.
bool resampleLoopAny(const float* y, float* out, std::int32_t ch, std::int32_t destlen, std::int32_t outputLength,
                     ProgressPoints& progress, float& peak) {
    const std::int32_t span = outputLength - ch;
    std::int32_t i = 0;
    while (i <= outputLength - 1) {
        if (progress.CancelAt(i)) return false;
        const float fraction = span > 0 ? static_cast<float>(static_cast<double>(i) / span) : 0.0f;
        const double X = static_cast<double>(destlen - 1) * fraction;
        const auto j = static_cast<std::int32_t>(std::floor(X / ch) * ch);
        for (std::int32_t c = 0; c < ch; ++c) {
            const float value =
                clipped(Math::FindYForX(X + c, j + c, y[j + c], j + c + ch, y[j + c + ch]));
            if (std::abs(value) > peak) peak = std::abs(value);
            out[i + c] = value;
        }
        Module1.progbar += Module1.progbarrate;
        i += ch;
        platform::Yield();
    }
    return true;
}

}  // namespace

bool Stage_Resample(platform::Currency resampleRatio, float& peak) {
    const platform::SampleBufferPtr yBuffer = Module1.y;  // alive across the yields
    if (!yBuffer) throw platform::FrameworkError(platform::error_number::kNilObject, "Nil object");
    const std::int32_t ch = Module1.wave2.NumChannels;
    const std::int32_t destlen = Module1.destlen;

    SourceLengthKeeper keeper;
    if (resampleRatio.ToDouble() != 0.0) {
        const double frames = std::ceil((static_cast<double>(Module1.sourcelen) / ch) * resampleRatio.ToDouble());
        Module1.sourcelen = static_cast<std::int32_t>(frames) * ch;
    }
    const std::int32_t outputLength = Module1.sourcelen;

    // The first output frame reads frame 0 of y and the last reads sample
    // position destlen - 1; for stereo that is half a frame into the first
    // spare frame, so the last frame comes out at half the last stretched one.
    // A one-frame output (no span to map) reads frame 0.
    const std::int32_t span = outputLength - ch;

    // A shortening (the pitch raised) reads every output frame at or after
    // the frame it writes: X = (destlen - 1) x fraction is at least i when
    // destlen - 1 exceeds the span by more than the rounding of the fraction
    // to single precision (a relative 2^-24) can take away. Then the output
    // can go into the stretched buffer itself, each frame read before it is
    // overwritten, and a sound's worth of fresh memory is never touched. Only
    // a buffer that nothing else holds is rewritten.
    const bool inPlace = (ch == 1 || ch == 2) && span > 0 &&
                         static_cast<double>(destlen - 1) >= static_cast<double>(span) * (1.0 + 0x1p-20) &&
                         yBuffer.use_count() == 2 && yBuffer->Size() >= static_cast<std::size_t>(outputLength) * 4;
    platform::SampleBufferPtr output =
        inPlace ? yBuffer : platform::NewSampleBuffer(static_cast<std::size_t>(outputLength) * 4);
    if (!inPlace) output->WarmAhead(static_cast<std::size_t>(outputLength) * 4);  // written whole, in order
    float* const out = output->Singles(0, static_cast<std::size_t>(outputLength));

    Module1.progbarrate = Module1.progbarstep / (static_cast<double>(outputLength) / ch);
    auto fractionAt = [span](std::int32_t i) {
        return span > 0 ? static_cast<float>(static_cast<double>(i) / span) : 0.0f;
    };
    auto leftNeighbour = [ch](double X) { return static_cast<std::int32_t>(std::floor(X / ch) * ch); };

    // The read position only grows, so the last frame reads furthest: the
    // whole range the loop reads is checked once, here.
    const std::int32_t lastFrame = outputLength > 0 ? (outputLength - 1) / ch * ch : 0;
    const std::int32_t furthest = leftNeighbour(static_cast<double>(destlen - 1) * fractionAt(lastFrame)) + 2 * ch;
    const float* const y = yBuffer->Singles(0, static_cast<std::size_t>(std::max(furthest, 0)));

    PeakKeeper kept{peak, peak};
    ProgressPoints progress;
    // The read position is never negative once the stretched sound has a sample.
    bool done;
    if (destlen >= 1 && ch == 2)
        done = resampleLoop<2>(y, out, destlen, outputLength, progress, kept.value);
    else if (destlen >= 1 && ch == 1)
        done = resampleLoop<1>(y, out, destlen, outputLength, progress, kept.value);
    else
        done = resampleLoopAny(y, out, ch, destlen, outputLength, progress, kept.value);
    if (!done) return false;

    Module1.destlen = outputLength;
    output->Shrink(static_cast<std::size_t>(outputLength) * 4);
    Module1.y = std::move(output);
    return true;
}

}  // namespace engine
