#include "engine/Resampler.h"

#include "engine/ProgressPoints.h"
#include "engine/StretchParameters.h"
#include "platform/ChunkedWork.h"
#include "platform/CooperativeThread.h"
#include "platform/FrameworkError.h"
#include "platform/SampleBuffer.h"
#include "shared/MathExtra.h"
#include "shared/Module1.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <memory>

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

// Where in the stretched sound the output frame at sample index k reads:
// (destlen - 1) x k / span, the fraction rounded to single precision first.
// A one-frame output (no span to map) reads frame 0.
inline double readPosition(std::int32_t k, std::int32_t span, std::int32_t destlen) {
    const float fraction = span > 0 ? static_cast<float>(static_cast<double>(k) / span) : 0.0f;
    return static_cast<double>(destlen - 1) * fraction;
}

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

// The output frames from sample index k0 up to k1 (both multiples of Ch),
// the peak raised from `peak`.
template <int Ch>
float resampleRange(const float* y, float* out, std::int32_t destlen, std::int32_t span, std::int32_t k0,
                    std::int32_t k1, float peak) {
    FrameReader<Ch> reader(peak);
    for (std::int32_t k = k0; k < k1; k += Ch) reader.Read(y, readPosition(k, span, destlen), out + k);
    return reader.Peak();
}

float resampleRange(std::int32_t ch, const float* y, float* out, std::int32_t destlen, std::int32_t span,
                    std::int32_t k0, std::int32_t k1, float peak) {
    return ch == 2 ? resampleRange<2>(y, out, destlen, span, k0, k1, peak)
                   : resampleRange<1>(y, out, destlen, span, k0, k1, peak);
}

// Output samples per piece of work.
constexpr std::int32_t kChunkSamples = std::int32_t{1} << 17;

// The same for any channel count and any stretched length, the left
// neighbour by the floor.
bool resampleLoopAny(const float* y, float* out, std::int32_t ch, std::int32_t destlen, std::int32_t outputLength,
                     ProgressPoints& progress, float& peak) {
    const std::int32_t span = outputLength - ch;
    std::int32_t i = 0;
    while (i <= outputLength - 1) {
        if (progress.CancelAt(i)) return false;
        const double X = readPosition(i, span, destlen);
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

ResamplePlan PlanResample(platform::Currency resampleRatio, const platform::SampleBuffer& y, bool exclusive) {
    ResamplePlan plan;
    plan.channels = Module1.wave2.NumChannels;
    plan.destlen = Module1.destlen;
    const std::int32_t ch = plan.channels;
    plan.outputLength = Module1.sourcelen;
    if (resampleRatio.ToDouble() != 0.0) {
        const double frames = ResampledFrames(Module1.sourcelen, ch, resampleRatio);
        plan.outputLength = static_cast<std::int32_t>(frames) * ch;
    }
    // The first output frame reads frame 0 of y and the last reads sample
    // position destlen - 1; for stereo that is half a frame into the first
    // spare frame, so the last frame comes out at half the last stretched one.
    // A one-frame output (no span to map) reads frame 0.
    plan.span = plan.outputLength - ch;
    // Frames run while their index is at most outputLength - 1.
    plan.end = plan.outputLength > 0 ? (plan.outputLength - 1) / ch * ch + ch : 0;

    // A shortening (the pitch raised) reads every output frame at or after
    // the frame it writes: X = (destlen - 1) x fraction is at least i when
    // destlen - 1 exceeds the span by more than the rounding of the fraction
    // to single precision (a relative 2^-24) can take away. Then the output
    // can go into the stretched buffer itself, each frame read before it is
    // overwritten, and a sound's worth of fresh memory is never touched. Only
    // a buffer that nothing else holds is rewritten.
    plan.inPlace = (ch == 1 || ch == 2) && plan.span > 0 &&
                   static_cast<double>(plan.destlen - 1) >= static_cast<double>(plan.span) * (1.0 + 0x1p-20) &&
                   exclusive && y.Size() >= static_cast<std::size_t>(plan.outputLength) * 4;
    return plan;
}

std::int32_t ResamplePlan::FurthestRead(std::int32_t k) const {
    const double X = readPosition(k, span, destlen);
    return static_cast<std::int32_t>(std::floor(X / channels) * channels) + 2 * channels;
}

ResampleAhead::ResampleAhead(const ResamplePlan& plan, const platform::SampleBufferPtr& y,
                             std::shared_ptr<const platform::Frontier> filtered)
    : plan_(plan) {
    if (!y) throw platform::FrameworkError(platform::error_number::kNilObject, "Nil object");
    // The read position only grows, so the last frame reads furthest: the
    // whole range read and written is checked once, here.
    const std::int32_t furthest = plan.FurthestRead(plan.LastFrame());
    const float* const from = y->Singles(0, static_cast<std::size_t>(std::max(furthest, 0)));
    float* const out = y->Singles(0, static_cast<std::size_t>(std::max(plan.outputLength, 0)));
    // In order, a block at a time, each block once the filter has finished
    // every sample it reads.
    thread_ = std::make_unique<platform::BackgroundThread>(
        [p = plan, buffer = y, from, out, filtered = std::move(filtered), made = made_](const std::atomic<bool>& stop) {
            float runPeak = 0.0f;
            for (std::int32_t k0 = 0; k0 < p.end;) {
                const auto k1 = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{k0} + kChunkSamples, p.end));
                if (filtered != nullptr &&
                    !platform::BackgroundThread::Await(
                        *filtered, std::min<std::int64_t>(p.FurthestRead(k1 - p.channels), p.destlen), stop))
                    return;
                runPeak = resampleRange(p.channels, from, out, p.destlen, p.span, k0, k1, runPeak);
                k0 = k1;
                if (k0 == p.end) made->peak = runPeak;  // handed over before the last step is published
                made->samples.Publish(std::min(k0, p.outputLength));
            }
        });
}

ResampleAhead::~ResampleAhead() = default;

std::unique_ptr<ResampleAhead> ResampleAhead::StartInPlace(platform::Currency resampleRatio, bool exclusive,
                                                           const FilterAhead& filter) {
    const platform::SampleBufferPtr y = Module1.y;
    if (!y) return nullptr;
    const ResamplePlan plan = PlanResample(resampleRatio, *y, exclusive);
    if (!plan.inPlace || plan.destlen < 1) return nullptr;
    return std::make_unique<ResampleAhead>(plan, y, filter.Filtered());
}

bool Stage_Resample(platform::Currency resampleRatio, float& peak, ResampleAhead* ahead) {
    const platform::SampleBufferPtr yBuffer = Module1.y;  // alive across the yields
    if (!yBuffer) throw platform::FrameworkError(platform::error_number::kNilObject, "Nil object");

    SourceLengthKeeper keeper;
    const ResamplePlan plan = ahead ? ahead->Plan() : PlanResample(resampleRatio, *yBuffer, yBuffer.use_count() == 2);
    const std::int32_t ch = plan.channels;
    const std::int32_t destlen = plan.destlen;
    const std::int32_t outputLength = plan.outputLength;
    Module1.sourcelen = outputLength;

    platform::SampleBufferPtr output =
        plan.inPlace ? yBuffer : platform::NewSampleBuffer(static_cast<std::size_t>(outputLength) * 4);
    if (!plan.inPlace) output->WarmAhead(static_cast<std::size_t>(outputLength) * 4);  // written whole, in order
    float* const out = output->Singles(0, static_cast<std::size_t>(outputLength));
    // The read position only grows, so the last frame reads furthest: the
    // whole range the loop reads is checked once, here.
    const std::int32_t furthest = plan.FurthestRead(plan.LastFrame());
    const float* const y = yBuffer->Singles(0, static_cast<std::size_t>(std::max(furthest, 0)));

    Module1.progbarrate = Module1.progbarstep / (static_cast<double>(outputLength) / ch);
    ProgressPoints progress;

    // The frames are made on other cores; the progress points, the bar and
    // the cancel stay here, as the frame loop has always had them, each
    // waiting for the frames before it to have been made.
    if (destlen < 1 || (ch != 1 && ch != 2)) {
        if (!resampleLoopAny(y, out, ch, destlen, outputLength, progress, peak)) return false;
    } else if (plan.inPlace) {
        // In order on one core: a frame may only be overwritten once every
        // frame before it has been read.
        std::unique_ptr<ResampleAhead> own;
        if (ahead == nullptr) {
            own = std::make_unique<ResampleAhead>(plan, yBuffer, nullptr);
            ahead = own.get();
        }
        // The last point waits for the whole output, and with it the peak.
        if (!progress.FollowPasses(outputLength, ch, [&](std::int64_t samples) { ahead->WaitFor(samples); }))
            return false;
        if (ahead->Peak() > peak) peak = ahead->Peak();
    } else {
        // Into the new buffer a chunk at a time on several cores, each lane
        // raising a peak of its own.
        auto chunksBefore = [](std::int64_t samples) { return (samples + kChunkSamples - 1) / kChunkSamples; };
        const bool made = platform::RunChunked<float>(
            {.chunks = chunksBefore(plan.end)},
            [y, out, ch, destlen, span = plan.span, end = plan.end](std::int64_t chunk, float& lanePeak) {
                const auto k0 = static_cast<std::int32_t>(chunk * kChunkSamples);
                const auto k1 = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{k0} + kChunkSamples, end));
                lanePeak = resampleRange(ch, y, out, destlen, span, k0, k1, lanePeak);
            },
            [&](platform::LanedWork<float>& frames) {
                if (!progress.FollowPasses(outputLength, ch,
                                           [&](std::int64_t samples) { frames.WaitFor(chunksBefore(samples)); }))
                    return false;
                // The largest of the lanes' peaks is the largest of all the values.
                for (const float lanePeak : frames.Lanes())
                    if (lanePeak > peak) peak = lanePeak;
                return true;
            });
        if (!made) return false;
    }

    Module1.destlen = outputLength;
    output->Shrink(static_cast<std::size_t>(outputLength) * 4);
    Module1.y = std::move(output);
    return true;
}

}  // namespace engine
