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
    const double progbarrate = Module1.progbarrate;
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

    float kept = peak;
    ProgressPoints progress;
    for (std::int32_t i = 0; i <= outputLength - 1; i += ch) {
        if (progress.CancelAt(i)) {
            peak = kept;
            return false;
        }
        const float fraction = fractionAt(i);
        const double X = static_cast<double>(destlen - 1) * fraction;
        const std::int32_t j = leftNeighbour(X);

        for (std::int32_t c = 0; c < ch; ++c) {
            // The second channel reads the sample after the first channel's.
            const float left = y[j + c];
            const float right = y[j + c + ch];
            const float value = clipped(Math::FindYForX(X + c, j + c, left, j + c + ch, right));
            if (std::abs(value) > kept) kept = std::abs(value);
            out[i + c] = value;
        }

        Module1.progbar += progbarrate;
        platform::Yield();
    }
    peak = kept;

    Module1.destlen = outputLength;
    Module1.y = std::move(output);
    return true;
}

}  // namespace engine
