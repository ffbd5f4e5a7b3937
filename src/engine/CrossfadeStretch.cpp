#include "engine/CrossfadeStretch.h"

#include "engine/CrossfadeGains.h"
#include "engine/ProgressPoints.h"
#include "platform/CooperativeThread.h"
#include "platform/FrameworkError.h"
#include "platform/SampleBuffer.h"
#include "shared/Math.h"
#include "shared/Module1.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

inline float clipped(float v) {
    if (v > 1.0f) return 1.0f;
    if (v < -1.0f) return -1.0f;
    return v;
}

// What the loop reads and writes, checked once before it starts.
struct Buffers {
    const float* x;          // the source, sourcelen samples
    float* y;                // the stretched sound, destlen samples
    std::int32_t sourcelen;
    std::int32_t destlen;
};

// The loop for a channel count and an algorithm fixed at compile time, so
// that the per-frame work is the arithmetic and nothing else.
template <int Ch, bool Revised>
bool stretchLoop(const Buffers& b, const StretchParameters& v, bool recordPeak, float& peak) {
    const float* const x = b.x;
    float* const y = b.y;
    const std::int32_t sourcelen = b.sourcelen;
    const std::int32_t destlen = b.destlen;
    const std::int32_t last = sourcelen - 1;
    const double s = v.stretch.ToDouble();
    const bool lengthening = s > 1.0;
    const bool shortening = s < 1.0;
    const float L = v.segmentLength;
    const std::int32_t C = v.cycle;
    const std::int32_t P = v.stepLength;
    const double D = static_cast<double>(L) * Ch - 1.0;
    const double progbarrate = Module1.progbarrate;
    CrossfadeGains gains(Revised, D);

    // A head reads the source only inside it: 0 <= index <= sourcelen - 1.
    auto in = [&](std::int32_t index) {
        return static_cast<std::uint32_t>(index) < static_cast<std::uint32_t>(sourcelen);
    };
    // CLASSIC, shortening: a head past the end reads on from the start of the
    // source. Taking the index modulo the length keeps it inside the source
    // even when a short sound has left the head more than a whole length past
    // the end. Heads are whole frames, so index + 1 wraps with it.
    auto wraps = [&](std::int32_t index) { return shortening && index > last && sourcelen > 0; };
    auto mix = [&](std::int32_t index, float outgoing, float incoming) {
        const float value = clipped(outgoing + incoming);
        if (recordPeak && std::abs(value) > peak) peak = std::abs(value);
        y[index] = value;
    };

    std::int32_t i = 0;
    std::int32_t A = 0;                      // outgoing head, sample index in x
    std::int32_t B = v.incomingStart;        // incoming head, may lie outside x
    std::int32_t fade = 0;                   // samples made in this segment
    std::int32_t frame = 0;                  // frames made in this segment
    std::int32_t segmentStart = 0;           // source frame of this segment
    float target = v.firstTarget;            // unrounded end of this segment
    std::int32_t boundary = v.firstBoundary; // output sample index where it ends
    ProgressPoints progress;

    // One pass: one output frame, or one segment boundary. i is the index the
    // pass ends on (lowered by a boundary), before it moves on by a frame.
    auto pass = [&]() {
        if (i < boundary) {
            // Crossfade step: one output frame from both heads.
            const CrossfadeGains::Pair g = gains.At(fade, frame);
            float out0 = 0.0f, in0 = 0.0f, out1 = 0.0f, in1 = 0.0f;
            if constexpr (Revised) {
                // Past either end a head reads silence.
                if (in(A)) {
                    out0 = x[A] * g.outgoing;
                    if constexpr (Ch == 2) out1 = x[A + 1] * g.outgoing;
                }
                if (in(B)) {
                    in0 = x[B] * g.incoming;
                    if constexpr (Ch == 2) in1 = x[B + 1] * g.incoming;
                }
            } else {
                if (in(A) && last > 0) {
                    out0 = x[A] * g.outgoing;
                    if constexpr (Ch == 2) out1 = x[A + 1] * g.outgoing;
                } else if (wraps(A)) {
                    out0 = x[A % sourcelen] * g.outgoing;
                    if constexpr (Ch == 2) out1 = x[(A + 1) % sourcelen] * g.outgoing;
                }
                if (in(B)) {
                    in0 = x[B] * g.incoming;
                    if constexpr (Ch == 2) in1 = x[B + 1] * g.incoming;
                } else if (wraps(B)) {
                    in0 = x[B % sourcelen] * g.incoming;
                    if constexpr (Ch == 2) in1 = x[(B + 1) % sourcelen] * g.incoming;
                }
            }
            mix(i, out0, in0);
            if constexpr (Ch == 2) mix(i + 1, out1, in1);
            fade += Ch;
            ++frame;
            B += Ch;
            A += Ch;
        } else {
            // Boundary step: the outgoing head takes over where the incoming
            // head stopped, and a new incoming head starts one cycle before
            // (lengthening) or after the new segment start. The same output
            // frame is then made again, in the new segment.
            A = B;
            segmentStart += P;
            B = (lengthening ? segmentStart - C : segmentStart + C) * Ch;
            target = target + L;
            boundary = static_cast<std::int32_t>(static_cast<double>(Math::RoundOff(target)) * Ch);
            fade = 0;
            frame = 0;
            i -= Ch;
        }
    };

    while (i <= destlen - 1) {
        if (progress.CancelAt(i)) return false;
        // The passes up to the next progress point whose yields would only
        // count down run without a call; each ends as every pass does, with
        // the bar at its frames done and a yield.
        const std::int32_t limit = std::min(progress.Threshold(), destlen - 1);
        const int passes = platform::RunQuietBatch(i, Ch, limit, [&](std::int32_t) { pass(); });
        Module1.progbar = (static_cast<double>(i - Ch) / Ch) * progbarrate;
        platform::EndQuietBatch(passes);
    }
    return true;
}

}  // namespace

bool Stage_Stretch(const StretchParameters& v, std::int32_t transposition, float& peak) {
    // Local references keep both buffers alive across the yields.
    const platform::SampleBufferPtr xBuffer = Module1.x;
    const platform::SampleBufferPtr yBuffer = Module1.y;
    if (!xBuffer || !yBuffer) throw platform::FrameworkError(platform::error_number::kNilObject, "Nil object");
    const std::int32_t sourcelen = Module1.sourcelen;
    const std::int32_t destlen = Module1.destlen;
    // Every read lies inside the source's samples and every write inside the
    // stretched sound's; both ranges are checked here, once.
    const Buffers buffers{xBuffer->Singles(0, static_cast<std::size_t>(std::max(sourcelen, 0))),
                          yBuffer->Singles(0, static_cast<std::size_t>(std::max(destlen, 0))), sourcelen, destlen};

    // The peak is kept in a register through the loop and handed back however
    // the loop ends.
    struct PeakKeeper {
        float& out;
        float value;
        ~PeakKeeper() { out = value; }
    } kept{peak, peak};

    const bool recordPeak = transposition == 0;
    if (v.channels == 2)
        return v.revised ? stretchLoop<2, true>(buffers, v, recordPeak, kept.value)
                         : stretchLoop<2, false>(buffers, v, recordPeak, kept.value);
    return v.revised ? stretchLoop<1, true>(buffers, v, recordPeak, kept.value)
                     : stretchLoop<1, false>(buffers, v, recordPeak, kept.value);
}

}  // namespace engine
