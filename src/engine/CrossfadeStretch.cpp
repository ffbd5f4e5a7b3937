#include "engine/CrossfadeStretch.h"

#include "engine/CrossfadeGains.h"
#include "engine/ProgressPoints.h"
#include "engine/SegmentWalk.h"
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
// else: the frames of the walk from where it stands.
template <int Ch, bool Revised>
struct Stretcher {
    const float* x;
    float* y;
    std::int32_t sourcelen;
    std::int32_t last;
    bool shortening;
    SegmentWalk<Ch> at;

    Stretcher(const Buffers& b, const StretchParameters& v, const SegmentWalk<Ch>& from)
        : x(b.x), y(b.y), sourcelen(b.sourcelen), last(b.sourcelen - 1), shortening(v.stretch.ToDouble() < 1.0),
          at(from) {}

    // A head reads the source only inside it: 0 <= index <= sourcelen - 1.
    bool in(std::int64_t index) const {
        return static_cast<std::uint64_t>(index) < static_cast<std::uint64_t>(sourcelen);
    }
    // CLASSIC, shortening: a head past the end reads on from the start of the
    // source. Taking the index modulo the length keeps it inside the source
    // even when a short sound has left the head more than a whole length past
    // the end. Heads are whole frames, so index + 1 wraps with it.
    bool wraps(std::int64_t index) const { return shortening && index > last && sourcelen > 0; }

    void mix(std::int32_t index, float outgoing, float incoming, bool recordPeak, float& peak) {
        const float value = clipped(outgoing + incoming);
        if (recordPeak && std::abs(value) > peak) peak = std::abs(value);
        y[index] = value;
    }

    // One output frame from both heads.
    void Frame(CrossfadeGains& gains, bool recordPeak, float& peak) {
        const CrossfadeGains::Pair g = gains.At(at.fade, at.frame);
        const std::int64_t A = at.A, B = at.B;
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
        mix(at.i, out0, in0, recordPeak, peak);
        if constexpr (Ch == 2) mix(at.i + 1, out1, in1, recordPeak, peak);
        at.Skip(1);
    }

    // The frames from where the walk stands up to output index `stop`.
    void Run(std::int32_t stop, CrossfadeGains& gains, bool recordPeak, float& peak) {
        while (at.i < stop) {
            if (at.i < at.boundary)
                Frame(gains, recordPeak, peak);
            else
                at.Boundary();
        }
    }
};

template <int Ch, bool Revised>
bool stretchLoop(const Buffers& b, const StretchParameters& v, bool recordPeak, float& peak, platform::Frontier* made) {
    const std::int32_t destlen = b.destlen;
    const double D = static_cast<double>(v.segmentLength) * Ch - 1.0;
    const double progbarrate = Module1.progbarrate;
    // Frames run while their index is at most destlen - 1.
    const std::int32_t end = destlen > 0 ? (destlen - 1) / Ch * Ch + Ch : 0;

    // The frames are made a chunk at a time on other cores, each chunk from
    // the state the run has there; each core keeps its own gains table and
    // its own peak (the largest of them is the largest of all). Finding
    // those states is a walk over every segment boundary, which a long
    // sound with short segments makes long: it meets a cancel at the points
    // the frame loop would have passed by then.
    ProgressPoints progress;
    std::vector<SegmentWalk<Ch>> starts;
    if (!WalkSegmentStarts(SegmentWalk<Ch>(v), destlen, kChunkFrames, starts,
                           [&progress](std::int32_t index) { return progress.CancelledBefore(index); }))
        return false;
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
        [&b, &v, &starts, chunks, end, D, recordPeak](std::int64_t chunk, Lane& lane) {
            if (!lane.gains) lane.gains.emplace(Revised, D);
            Stretcher<Ch, Revised> stretcher(b, v, starts[static_cast<std::size_t>(chunk)]);
            const std::int32_t stop = chunk + 1 < chunks ? starts[static_cast<std::size_t>(chunk + 1)].i : end;
            float lanePeak = lane.peak;
            stretcher.Run(stop, *lane.gains, recordPeak, lanePeak);
            lane.peak = lanePeak;
        },
        [&](platform::LanedWork<Lane>& frames) {
            // The progress points fall where the frame loop has always put
            // them: at the first frame past each threshold, the bar at the
            // frames done.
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
