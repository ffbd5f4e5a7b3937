#include "engine/Resampler.h"

#include "engine/ProgressPoints.h"
#include "platform/CooperativeThread.h"
#include "platform/FrameworkError.h"
#include "platform/SampleBuffer.h"
#include "shared/MathExtra.h"
#include "shared/Module1.h"

#include <algorithm>
#include <cmath>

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
// the division is the multiplication by -1 / Ch to the last bit.
template <int Ch>
inline float lineThrough(double X, double X1, double Y1, double Y2) {
    constexpr double kInverse = -1.0 / Ch;
    const double m = (Y1 - Y2) * kInverse;
    const double b = Y1 - m * X1;
    return static_cast<float>(static_cast<double>(static_cast<float>(m)) * X + b);
}

template <int Ch>
bool resampleLoop(const float* y, float* out, std::int32_t destlen, std::int32_t outputLength,
                  ProgressPoints& progress, float& peak) {
    const std::int32_t span = outputLength - Ch;
    const double progbarrate = Module1.progbarrate;
    std::int32_t i = 0;
    while (i <= outputLength - 1) {
        if (progress.CancelAt(i)) return false;
        // The frames up to the next progress point whose yields would only
        // count down run without a call.
        const std::int32_t limit = std::min(progress.Threshold(), outputLength - 1);
        const int quiet = platform::QuietYields();
        const int budget = quiet > 0 ? quiet : 1;
        double progbar = Module1.progbar;
        int passes = 0;
        do {
            const float fraction = span > 0 ? static_cast<float>(static_cast<double>(i) / span) : 0.0f;
            const double X = static_cast<double>(destlen - 1) * fraction;
            const auto j = static_cast<std::int32_t>(std::floor(X / Ch) * Ch);
            for (std::int32_t c = 0; c < Ch; ++c) {
                // The second channel reads the sample after the first channel's.
                const float value = clipped(lineThrough<Ch>(X + c, j + c, y[j + c], y[j + c + Ch]));
                if (std::abs(value) > peak) peak = std::abs(value);
                out[i + c] = value;
            }
            progbar += progbarrate;
            i += Ch;
            ++passes;
        } while (passes < budget && i <= limit);
        Module1.progbar = progbar;
        if (quiet > 0)
            platform::CountQuietYields(passes);
        else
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

    platform::SampleBufferPtr output = platform::NewSampleBuffer(static_cast<std::size_t>(outputLength) * 4);
    float* const out = output->Singles(0, static_cast<std::size_t>(outputLength));

    Module1.progbarrate = Module1.progbarstep / (static_cast<double>(outputLength) / ch);
    // The first output frame reads frame 0 of y and the last reads sample
    // position destlen - 1; for stereo that is half a frame into the first
    // spare frame, so the last frame comes out at half the last stretched one.
    // A one-frame output (no span to map) reads frame 0.
    const std::int32_t span = outputLength - ch;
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
    const bool done = ch == 2 ? resampleLoop<2>(y, out, destlen, outputLength, progress, kept.value)
                              : resampleLoop<1>(y, out, destlen, outputLength, progress, kept.value);
    if (!done) return false;

    Module1.destlen = outputLength;
    Module1.y = std::move(output);
    return true;
}

}  // namespace engine
