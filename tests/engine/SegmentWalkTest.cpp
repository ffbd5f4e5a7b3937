#include "engine/ProgressPoints.h"
#include "engine/SegmentWalk.h"
#include "platform/CooperativeThread.h"
#include "shared/Module1.h"
#include "support/EventLoopTurns.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using engine::NextSegmentTarget;
using engine::SegmentBoundary;
using engine::SegmentWalk;
using engine::WalkSegmentStarts;

namespace {

constexpr std::int32_t kLargestIndex = std::numeric_limits<std::int32_t>::max();

// Segment lengths of the short-cycle runs that used to stand still far into
// the stretch: CLASSIC above a stretch of 20 (step 1, cycle 20), REVISED at
// a stretch of 15, and a fractional length of a strongly shortening run.
struct Lengths {
    float L;
    std::int32_t C, P;
    bool lengthening;
};
constexpr Lengths kShortSegments[] = {{21.0f, 20, 1, true}, {15.0f, 20, 1, true}, {1.75f, 20, 21, false}};

// Where a walk of those lengths stands as a run starts.
template <int Ch>
SegmentWalk<Ch> walkFromStart(const Lengths& lengths) {
    SegmentWalk<Ch> at;
    at.lengthening = lengths.lengthening;
    at.L = lengths.L;
    at.C = lengths.C;
    at.P = lengths.P;
    at.B = (lengths.lengthening ? -lengths.C : lengths.C) * Ch;
    at.target = lengths.L;
    at.boundary = SegmentBoundary(lengths.L, Ch);
    return at;
}

// Where it stands at the start of a segment after the one ending at
// `previousTarget`.
template <int Ch>
SegmentWalk<Ch> walkAt(float previousTarget, const Lengths& lengths) {
    SegmentWalk<Ch> at = walkFromStart<Ch>(lengths);
    at.i = SegmentBoundary(previousTarget, Ch);
    at.target = NextSegmentTarget(previousTarget, lengths.L);
    at.boundary = SegmentBoundary(at.target, Ch);
    at.segmentStart = 1000;
    at.A = 4000 * Ch;
    at.B = (lengths.lengthening ? 980 : 1020) * Ch;
    return at;
}

// The frame loop's own course, a frame or a boundary a pass: the states at
// which it makes every `every`-th frame from the first, up to `destlen`.
template <int Ch>
std::vector<SegmentWalk<Ch>> frameLoopStates(const SegmentWalk<Ch>& first, std::int32_t destlen, std::int32_t every,
                                             int& boundaries) {
    std::vector<SegmentWalk<Ch>> states;
    SegmentWalk<Ch> at = first;
    std::int64_t next = first.i;
    while (at.i < destlen) {
        if (at.i < at.boundary) {
            if (at.i == next) {
                states.push_back(at);
                next += std::int64_t{every} * Ch;
            }
            at.Skip(1);
        } else {
            const float before = at.target;
            at.Boundary();
            EXPECT_GT(at.target, before) << "the segment end stood still at " << before;
            if (at.target <= before) break;
            ++boundaries;
        }
    }
    return states;
}

template <int Ch>
void expectWalkFollowsTheFrameLoop(float around, const Lengths& lengths) {
    // Start a few hundred Single steps below, so the walk crosses `around`.
    const float ulp = std::nextafter(around, 0.0f) - std::nextafter(std::nextafter(around, 0.0f), 0.0f);
    const SegmentWalk<Ch> first = walkAt<Ch>(around - 300 * ulp, lengths);
    const std::int32_t destlen = first.i + 200000 * Ch;
    int boundaries = 0;
    const auto expected = frameLoopStates(first, destlen, 7, boundaries);
    std::vector<SegmentWalk<Ch>> found;
    // A walk whose segment end stands still would never end: it is stopped
    // long after the frame loop's count of boundaries.
    int passes = 0;
    ASSERT_TRUE(WalkSegmentStarts(first, destlen, 7, found, [&](std::int32_t) { return ++passes > 4 * boundaries; }));
    EXPECT_GT(boundaries, 200000 / 256);
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t k = 0; k < found.size(); ++k)
        ASSERT_EQ(found[k], expected[k]) << "start " << k << " at sample " << expected[k].i;
}

}  // namespace

TEST(SegmentWalk, EveryEndThatMovesIsKeptAndOneThatWouldStandStillTakesTheNextSingle) {
    for (int power : {24, 25, 28, 29, 30})
        for (float L : {1.0f, 1.5f, 1.75f, 15.0f, 21.0f, 2021.0f}) {
            float target = std::ldexp(1.0f, power) - 64 * L;
            int stood = 0;
            for (int k = 0; k < 20000; ++k) {
                const float sum = target + L;
                const float next = NextSegmentTarget(target, L);
                ASSERT_GT(next, target) << "2^" << power << " L " << L;
                if (sum != target) {
                    ASSERT_EQ(next, sum) << "2^" << power << " L " << L;
                } else {
                    ++stood;
                    ASSERT_EQ(next, std::nextafter(target, 2 * target));
                }
                target = next;
            }
            // Half a Single step is 2 from 2^25, 16 from 2^28 and 32 from
            // 2^29: from there on a sum with 1.75, 15 or 21 would stand still.
            if ((power >= 25 && L == 1.75f) || (power >= 28 && L == 15.0f) || (power >= 29 && L == 21.0f)) {
                EXPECT_GT(stood, 0) << "2^" << power << " L " << L;
            }
            if (L == 2021.0f) {
                EXPECT_EQ(stood, 0);
            }
        }
}

TEST(SegmentWalk, StartsFoundBySegmentsAreWhereTheFrameLoopStandsFarIntoALongStretch) {
    for (int power : {24, 25, 28, 29})
        for (const Lengths& lengths : kShortSegments) {
            SCOPED_TRACE(testing::Message() << "2^" << power << " frames, L " << lengths.L);
            expectWalkFollowsTheFrameLoop<1>(std::ldexp(1.0f, power), lengths);
            expectWalkFollowsTheFrameLoop<2>(std::ldexp(1.0f, power), lengths);
        }
}

TEST(SegmentWalk, AnEndPastTheLargestIndexIsHeldThere) {
    struct Row {
        float target;
        std::int32_t ch, boundary;
    } rows[] = {
        {1000.4f, 2, 2000},
        {std::ldexp(1.0f, 30) - 64, 2, kLargestIndex - 127},
        {std::ldexp(1.0f, 30), 2, kLargestIndex},
        {std::ldexp(1.0f, 30) + 128, 2, kLargestIndex},
        {std::ldexp(1.0f, 31) - 128, 1, kLargestIndex - 127},
        {std::ldexp(1.0f, 31), 1, kLargestIndex},
    };
    for (const Row& row : rows) EXPECT_EQ(SegmentBoundary(row.target, row.ch), row.boundary) << row.target;
}

TEST(SegmentWalk, ALongWalkGivesTheEventLoopItsTurnsAndMeetsACancelAtTheLoopsPoints) {
    Module1_Reset();
    Module1.interval = 50000;
    // A CLASSIC run at 2000 % raised two octaves: segments of 21 frames over
    // three quarters of a billion output frames, some 30 million boundaries.
    const SegmentWalk<1> first = walkFromStart<1>(kShortSegments[0]);
    const std::int32_t destlen = 3 << 28;

    platform::CooperativeThread worker;
    bool started = false, walked = true;
    std::int32_t reached = 0;
    worker.SetBody([&] {
        started = true;
        engine::ProgressPoints progress;
        std::vector<SegmentWalk<1>> starts;
        walked = WalkSegmentStarts(first, destlen, 1 << 17, starts, [&](std::int32_t index) {
            reached = index;
            return progress.CancelledBefore(index);
        });
    });
    // A click on the busy button as soon as the event loop has a turn while
    // the walk runs.
    QTimer click;
    int clicksWhileWalking = 0;
    QObject::connect(&click, &QTimer::timeout, [&] {
        if (!started || !worker.IsRunning()) return;
        ++clicksWhileWalking;
        Module1.canceltask = true;
    });
    click.start(1);
    worker.Run();
    TurnEventLoopWhile([&] { return worker.IsRunning(); });

    EXPECT_FALSE(worker.IsRunning());
    EXPECT_GT(clicksWhileWalking, 0) << "the walk never gave the event loop a turn";
    EXPECT_FALSE(walked) << "the walk went on to the end";
    EXPECT_FALSE(Module1.canceltask) << "the request was met and cleared";
    EXPECT_GT(reached, Module1.interval) << "met only past the first of the loop's points";
    EXPECT_LT(reached, destlen);
    Module1_Reset();
}

TEST(SegmentWalk, ARequestLeftOverIsNotMetBeforeTheFirstOfTheLoopsPoints) {
    Module1_Reset();
    Module1.interval = 50000;
    Module1.canceltask = true;
    const SegmentWalk<2> first = walkFromStart<2>(kShortSegments[1]);
    engine::ProgressPoints progress;
    std::vector<SegmentWalk<2>> starts;
    // A sound that ends before the first point: the loop would never meet
    // the request, and neither does the walk.
    EXPECT_TRUE(WalkSegmentStarts(first, 40000, 1 << 10, starts,
                                  [&](std::int32_t index) { return progress.CancelledBefore(index); }));
    EXPECT_TRUE(Module1.canceltask);
    // A longer one meets it once past that point.
    starts.clear();
    EXPECT_FALSE(WalkSegmentStarts(first, 400000, 1 << 10, starts,
                                   [&](std::int32_t index) { return progress.CancelledBefore(index); }));
    EXPECT_FALSE(Module1.canceltask);
    Module1_Reset();
}
