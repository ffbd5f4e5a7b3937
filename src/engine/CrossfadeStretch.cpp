#include "engine/CrossfadeStretch.h"

#include "engine/ProgressPoints.h"
#include "platform/CooperativeThread.h"
#include "platform/FrameworkError.h"
#include "platform/SampleBuffer.h"
#include "shared/Math.h"
#include "shared/Module1.h"

#include <cmath>

namespace engine {

namespace {

// The sine gains have always used pi to ten significant digits; the full
// constant would move output bits.
constexpr double kPi = 3.141592654;

inline float clipped(float v) {
    if (v > 1.0f) return 1.0f;
    if (v < -1.0f) return -1.0f;
    return v;
}

}  // namespace

bool Stage_Stretch(const StretchParameters& v, std::int32_t transposition, float& peak) {
    // Local references keep both buffers alive across the yields.
    const platform::SampleBufferPtr xBuffer = Module1.x;
    const platform::SampleBufferPtr yBuffer = Module1.y;
    if (!xBuffer || !yBuffer) throw platform::FrameworkError(platform::error_number::kNilObject, "Nil object");
    const platform::SampleBuffer& x = *xBuffer;
    platform::SampleBuffer& y = *yBuffer;

    const std::int32_t ch = v.channels;
    const bool stereo = ch == 2;
    const std::int32_t destlen = Module1.destlen;
    const std::int32_t sourcelen = Module1.sourcelen;
    const std::int32_t last = sourcelen - 1;
    const double s = v.stretch.ToDouble();
    const bool lengthening = s > 1.0;
    const bool shortening = s < 1.0;
    const bool recordPeak = transposition == 0;
    const bool revised = v.revised;
    const float L = v.segmentLength;
    const std::int32_t C = v.cycle;
    const std::int32_t P = v.stepLength;
    const double D = static_cast<double>(L) * ch - 1.0;

    auto in = [&](std::int32_t index) { return index >= 0 && index <= last; };
    auto at = [&](std::int32_t index) { return x.SingleValue(4 * static_cast<std::size_t>(index)); };
    // CLASSIC, shortening: a head past the end reads on from the start of the
    // source. Taking the index modulo the length keeps it inside the source
    // even when a short sound has left the head more than a whole length past
    // the end.
    auto wraps = [&](std::int32_t index) { return shortening && index > last && sourcelen > 0; };
    auto wrapped = [&](std::int32_t index) { return at(index % sourcelen); };
    auto mix = [&](std::int32_t index, float outgoing, float incoming) {
        float value = clipped(outgoing + incoming);
        if (recordPeak && std::abs(value) > peak) peak = std::abs(value);
        y.SetSingleValue(4 * static_cast<std::size_t>(index), value);
    };

    std::int32_t i = 0;
    std::int32_t A = 0;                      // outgoing head, sample index in x
    std::int32_t B = v.incomingStart;        // incoming head, may lie outside x
    std::int32_t fade = 0;                   // samples made in this segment
    std::int32_t segmentStart = 0;           // source frame of this segment
    float target = v.firstTarget;            // unrounded end of this segment
    std::int32_t boundary = v.firstBoundary; // output sample index where it ends
    ProgressPoints progress;

    while (i <= destlen - 1) {
        if (progress.CancelAt(i)) return false;

        if (i < boundary) {
            // Crossfade step: one output frame from both heads.
            const double p = fade / D;
            float out0 = 0.0f, in0 = 0.0f, out1 = 0.0f, in1 = 0.0f;
            if (revised) {
                // Equal-power gains; past either end a head reads silence. A
                // segment of one mono frame has no fade (p would be 0 / 0) and
                // passes the outgoing head through, as CLASSIC does.
                if (in(A)) {
                    const float gA = D > 0.0 ? static_cast<float>(std::sin((p / 2.0 + 0.5) * kPi)) : 1.0f;
                    out0 = at(A) * gA;
                    if (stereo) out1 = at(A + 1) * gA;
                }
                if (in(B)) {
                    const float gB = D > 0.0 ? static_cast<float>(std::sin((p / 2.0) * kPi)) : 0.0f;
                    in0 = at(B) * gB;
                    if (stereo) in1 = at(B + 1) * gB;
                }
            } else {
                // Linear gains; a segment of one mono frame just passes the
                // outgoing head through.
                float gA = 1.0f, gB = 0.0f;
                if (D > 0.0) {
                    gA = static_cast<float>(1.0 - p);
                    gB = static_cast<float>(p);
                }
                if (in(A) && last > 0) {
                    out0 = at(A) * gA;
                    if (stereo) out1 = at(A + 1) * gA;
                } else if (wraps(A)) {
                    out0 = wrapped(A) * gA;
                    if (stereo) out1 = wrapped(A + 1) * gA;
                }
                if (in(B)) {
                    in0 = at(B) * gB;
                    if (stereo) in1 = at(B + 1) * gB;
                } else if (wraps(B)) {
                    in0 = wrapped(B) * gB;
                    if (stereo) in1 = wrapped(B + 1) * gB;
                }
            }
            mix(i, out0, in0);
            if (stereo) mix(i + 1, out1, in1);
            fade += ch;
            B += ch;
            A += ch;
        } else {
            // Boundary step: the outgoing head takes over where the incoming
            // head stopped, and a new incoming head starts one cycle before
            // (lengthening) or after the new segment start. The same output
            // frame is then made again, in the new segment.
            A = B;
            segmentStart += P;
            B = (lengthening ? segmentStart - C : segmentStart + C) * ch;
            target = target + L;
            boundary = static_cast<std::int32_t>(static_cast<double>(Math::RoundOff(target)) * ch);
            fade = 0;
            i -= ch;
        }

        Module1.progbar = (static_cast<double>(i) / ch) * Module1.progbarrate;
        platform::Yield();
        i += ch;
    }
    return true;
}

}  // namespace engine
