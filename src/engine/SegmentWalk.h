#pragma once

#include "engine/StretchParameters.h"
#include "platform/CooperativeThread.h"
#include "shared/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

// The running end of the next segment: the old end plus L, in single
// precision. Far into a long stretch half a Single step at the end outgrows
// a short L and the sum rounds back to the old end; the boundary would then
// stand still and the stretch never end. The end takes the next Single
// above instead, so a segment is never shorter than one step there; every
// sum that moves is kept as it is.
inline float NextSegmentTarget(float target, float L) {
    const float next = target + L;
    if (next == target) return std::nextafter(target, std::numeric_limits<float>::infinity());
    return next;
}

// The output sample index where a segment with that running end ends. The
// last segment's end may lie past the longest sound an index can count;
// such an end is never reached, and is held at the largest index.
inline std::int32_t SegmentBoundary(float target, std::int32_t ch) {
    const double boundary = static_cast<double>(Math::RoundOff(target)) * ch;
    if (boundary >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(boundary);
}

// Where the crossfade stands in the output and in the source: the output
// index, the two heads and the segment being made. Its state is the whole
// of what one frame hands on to the next, so a copy taken anywhere carries
// on exactly as the original would.
template <int Ch>
struct SegmentWalk {
    // The run's constants.
    bool lengthening = false;
    float L = 0;
    std::int32_t C = 0;
    std::int32_t P = 0;

    // Where the walk is. The heads and the segment start are counted in 64
    // bits: over a very long sound a strongly shortening run takes them, as
    // sample indices, past what 32 bits hold.
    std::int32_t i = 0;             // output sample index of the next frame
    std::int64_t A = 0;             // outgoing head, sample index in x
    std::int64_t B = 0;             // incoming head, may lie outside x
    std::int32_t fade = 0;          // samples made in this segment
    std::int32_t frame = 0;         // frames made in this segment
    std::int64_t segmentStart = 0;  // source frame of this segment
    float target = 0;               // unrounded end of this segment
    std::int32_t boundary = 0;      // output sample index where it ends

    SegmentWalk() = default;
    explicit SegmentWalk(const StretchParameters& v)
        : lengthening(v.stretch.ToDouble() > 1.0), L(v.segmentLength), C(v.cycle), P(v.stepLength),
          B(v.incomingStart), target(v.firstTarget), boundary(v.firstBoundary) {}

    // Moves on by `frames` frames of this segment.
    void Skip(std::int32_t frames) {
        fade += frames * Ch;
        frame += frames;
        B += frames * Ch;
        A += frames * Ch;
        i += frames * Ch;
    }

    // A segment boundary: the outgoing head takes over where the incoming
    // head stopped, and a new incoming head starts one cycle before
    // (lengthening) or after the new segment start. The next frame is made
    // in the new segment.
    void Boundary() {
        A = B;
        segmentStart += P;
        B = (lengthening ? segmentStart - C : segmentStart + C) * Ch;
        target = NextSegmentTarget(target, L);
        boundary = SegmentBoundary(target, Ch);
        fade = 0;
        frame = 0;
    }

    bool operator==(const SegmentWalk&) const = default;
};

// Where the walk stands at every `every`-th output frame from `first`'s
// (its own first), up to `destlen`: the frames are skipped a segment at a
// time, the boundaries done as the frame loop does them, so every frame
// below destlen is passed exactly once and a start taken on a frame is one
// well-defined state of the whole run. A long sound with short segments has
// many millions of boundaries: the walk gives the event loop its turns, and
// stops with false as soon as stopHere(index) asks, index being how far it
// has got.
template <int Ch, typename StopHere>
bool WalkSegmentStarts(const SegmentWalk<Ch>& first, std::int32_t destlen, std::int32_t every,
                       std::vector<SegmentWalk<Ch>>& starts, StopHere&& stopHere) {
    SegmentWalk<Ch> at = first;
    std::int64_t next = first.i;  // sample index of the next start
    while (next < destlen) {
        platform::Yield();
        if (stopHere(at.i)) return false;
        if (at.i >= at.boundary) {
            at.Boundary();
            continue;
        }
        // This segment's frames run up to its boundary or the end of the sound.
        const std::int64_t segmentEnd = std::min<std::int64_t>(at.boundary, destlen);
        while (next < segmentEnd) {
            SegmentWalk<Ch> start = at;
            start.Skip(static_cast<std::int32_t>((next - at.i) / Ch));
            starts.push_back(start);
            next += std::int64_t{every} * Ch;
        }
        if (segmentEnd >= destlen) break;
        at.Skip(static_cast<std::int32_t>((segmentEnd - at.i) / Ch));
    }
    return true;
}

}  // namespace engine
