#include "engine/CrossfadeStretch.h"

#include "engine/CrossfadeGains.h"
#include "engine/ProgressPoints.h"
#include "platform/ChunkedWork.h"
#include "platform/CooperativeThread.h"
#include "platform/FrameworkError.h"
#include "platform/SampleBuffer.h"
#include "shared/Math.h"
#include "shared/Module1.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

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

// Output frames per chunk of work handed to another core.
constexpr std::int32_t kChunkFrames = std::int32_t{1} << 17;

// The crossfade machine for a channel count and an algorithm fixed at
// compile time, so that the per-frame work is the arithmetic and nothing
// else. Its state is the whole of what one frame hands on to the next, so a
// copy taken anywhere carries on exactly as the original would.
template <int Ch, bool Revised>
struct Stretcher {
    // The run's constants.
    const float* x;
    float* y;
    std::int32_t sourcelen;
    std::int32_t last;
    bool lengthening;
    bool shortening;
    float L;
    std::int32_t C;
    std::int32_t P;

    // Where the machine is.
    std::int32_t i = 0;             // output sample index of the next frame
    std::int32_t A = 0;             // outgoing head, sample index in x
    std::int32_t B = 0;             // incoming head, may lie outside x
    std::int32_t fade = 0;          // samples made in this segment
    std::int32_t frame = 0;         // frames made in this segment
    std::int32_t segmentStart = 0;  // source frame of this segment
    float target = 0;               // unrounded end of this segment
    std::int32_t boundary = 0;      // output sample index where it ends

    Stretcher(const Buffers& b, const StretchParameters& v)
        : x(b.x), y(b.y), sourcelen(b.sourcelen), last(b.sourcelen - 1), lengthening(v.stretch.ToDouble() > 1.0),
          shortening(v.stretch.ToDouble() < 1.0), L(v.segmentLength), C(v.cycle), P(v.stepLength),
          B(v.incomingStart), target(v.firstTarget), boundary(v.firstBoundary) {}

    // A head reads the source only inside it: 0 <= index <= sourcelen - 1.
    bool in(std::int32_t index) const {
        return static_cast<std::uint32_t>(index) < static_cast<std::uint32_t>(sourcelen);
    }
    // CLASSIC, shortening: a head past the end reads on from the start of the
    // source. Taking the index modulo the length keeps it inside the source
    // even when a short sound has left the head more than a whole length past
    // the end. Heads are whole frames, so index + 1 wraps with it.
    bool wraps(std::int32_t index) const { return shortening && index > last && sourcelen > 0; }

    void mix(std::int32_t index, float outgoing, float incoming, bool recordPeak, float& peak) {
        const float value = clipped(outgoing + incoming);
        if (recordPeak && std::abs(value) > peak) peak = std::abs(value);
        y[index] = value;
    }

    // One output frame from both heads.
    void Frame(CrossfadeGains& gains, bool recordPeak, float& peak) {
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
        mix(i, out0, in0, recordPeak, peak);
        if constexpr (Ch == 2) mix(i + 1, out1, in1, recordPeak, peak);
        Skip(1);
    }

    // Moves on by `frames` frames of this segment without making them.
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
        target = target + L;
        boundary = static_cast<std::int32_t>(static_cast<double>(Math::RoundOff(target)) * Ch);
        fade = 0;
        frame = 0;
    }
};

// Where the machine stands as each chunk's first frame is made: the frames
// up to there are skipped a segment at a time, the boundaries done as the
// frame loop does them. Every frame below destlen is made exactly once, so a
// chunk starting on a frame is one well-defined state of the whole run.
template <int Ch, bool Revised>
std::vector<Stretcher<Ch, Revised>> chunkStarts(const Stretcher<Ch, Revised>& first, std::int32_t destlen) {
    std::vector<Stretcher<Ch, Revised>> starts;
    Stretcher<Ch, Revised> at = first;
    std::int64_t next = 0;  // sample index of the next chunk's first frame
    while (next < destlen) {
        if (at.i >= at.boundary) {
            at.Boundary();
            continue;
        }
        // This segment's frames run up to its boundary or the end of the sound.
        const std::int64_t segmentEnd = std::min<std::int64_t>(at.boundary, destlen);
        while (next < segmentEnd) {
            Stretcher<Ch, Revised> start = at;
            start.Skip(static_cast<std::int32_t>((next - at.i) / Ch));
            starts.push_back(start);
            next += std::int64_t{kChunkFrames} * Ch;
        }
        if (segmentEnd >= destlen) break;
        at.Skip(static_cast<std::int32_t>((segmentEnd - at.i) / Ch));
    }
    return starts;
}

template <int Ch, bool Revised>
bool stretchLoop(const Buffers& b, const StretchParameters& v, bool recordPeak, float& peak, platform::Frontier* made) {
    const std::int32_t destlen = b.destlen;
    const double D = static_cast<double>(v.segmentLength) * Ch - 1.0;
    const double progbarrate = Module1.progbarrate;
    // Frames run while their index is at most destlen - 1.
    const std::int32_t end = destlen > 0 ? (destlen - 1) / Ch * Ch + Ch : 0;

    // The frames are made a chunk at a time on other cores, each chunk from
    // the state the run has there; each core keeps its own gains table and
    // its own peak (the largest of them is the largest of all).
    const std::vector<Stretcher<Ch, Revised>> starts = chunkStarts(Stretcher<Ch, Revised>(b, v), destlen);
    const auto chunks = static_cast<std::int64_t>(starts.size());
    struct Lane {
        std::optional<CrossfadeGains> gains;
        float peak = 0.0f;
    };
    auto chunkOf = [](std::int32_t index) { return std::int64_t{index} / (std::int64_t{kChunkFrames} * Ch); };
    return platform::RunChunked<Lane>(
        {.chunks = chunks,
         .advance =
             [made, destlen](std::int64_t doneChunks) {
                 if (made) made->Publish(std::min<std::int64_t>(doneChunks * kChunkFrames * Ch, destlen));
             }},
        [&starts, chunks, end, D, recordPeak](std::int64_t chunk, Lane& lane) {
            if (!lane.gains) lane.gains.emplace(Revised, D);
            Stretcher<Ch, Revised> at = starts[static_cast<std::size_t>(chunk)];
            const std::int32_t stop = chunk + 1 < chunks ? starts[static_cast<std::size_t>(chunk + 1)].i : end;
            float lanePeak = lane.peak;
            while (at.i < stop) {
                if (at.i < at.boundary)
                    at.Frame(*lane.gains, recordPeak, lanePeak);
                else
                    at.Boundary();
            }
            lane.peak = lanePeak;
        },
        [&](platform::LanedWork<Lane>& frames) {
            // The progress points fall where the frame loop has always put
            // them: at the first frame past each threshold, the bar at the
            // frames done.
            ProgressPoints progress;
            const bool made = progress.FollowPoints(destlen, Ch, [&](std::int32_t i, std::int32_t) {
                frames.WaitFor(chunkOf(i - Ch) + 1);
                Module1.progbar = (static_cast<double>(i - Ch) / Ch) * progbarrate;
            });
            if (!made) return false;
            // The largest of the lanes' peaks is the largest of all.
            for (const Lane& lane : frames.Lanes())
                if (lane.peak > peak) peak = lane.peak;
            return true;
        });
}

}  // namespace

bool Stage_Stretch(const StretchParameters& v, std::int32_t transposition, float& peak, platform::Frontier* made) {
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

    const bool recordPeak = transposition == 0;
    if (v.channels == 2)
        return v.revised ? stretchLoop<2, true>(buffers, v, recordPeak, peak, made)
                         : stretchLoop<2, false>(buffers, v, recordPeak, peak, made);
    return v.revised ? stretchLoop<1, true>(buffers, v, recordPeak, peak, made)
                     : stretchLoop<1, false>(buffers, v, recordPeak, peak, made);
}

}  // namespace engine
