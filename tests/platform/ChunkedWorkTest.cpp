#include "platform/BackgroundThread.h"
#include "platform/ChunkedWork.h"
#include "platform/SampleBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

using platform::BackgroundThread;
using platform::ChunkedWork;
using platform::Frontier;
using platform::LanedWork;
using platform::RunChunked;

namespace {
void briefly() { std::this_thread::sleep_for(std::chrono::microseconds(50)); }
// For works whose threads keep nothing of their own.
struct NoLane {};
using Plain = LanedWork<NoLane>;
}  // namespace

TEST(ChunkedWork, EveryChunkIsDoneOnceAndWaitForCoversThePrefix) {
    constexpr int kChunks = 200;
    std::vector<std::atomic<int>> runs(kChunks);
    std::vector<std::int64_t> advances;
    RunChunked<NoLane>(
        {.chunks = kChunks, .lanes = 4, .advance = [&](std::int64_t done) { advances.push_back(done); }},
        [&](std::int64_t chunk, NoLane&) { runs[static_cast<std::size_t>(chunk)].fetch_add(1); },
        [&](Plain& work) {
            for (int n = 1; n <= kChunks; n += 37) {
                work.WaitFor(n);
                for (int k = 0; k < n; ++k) ASSERT_EQ(runs[static_cast<std::size_t>(k)].load(), 1) << k;
                EXPECT_GE(work.Done(), n);
            }
            work.WaitForAll();
        });
    for (int k = 0; k < kChunks; ++k) EXPECT_EQ(runs[static_cast<std::size_t>(k)].load(), 1) << k;
    // The run of done chunks only grows, and ends with all of them.
    for (std::size_t k = 1; k < advances.size(); ++k) EXPECT_GT(advances[k], advances[k - 1]);
    ASSERT_FALSE(advances.empty());
    EXPECT_EQ(advances.back(), kChunks);
}

// A chunk's slot in a ring may only be reused once the chunk a whole window
// before it has been handed back: however many threads race for the last
// free place, none begins a chunk beyond the window.
TEST(ChunkedWork, NoChunkBeginsBeyondTheWindow) {
    constexpr int kChunks = 300;
    constexpr int kWindow = 3;
    std::atomic<std::int64_t> released{0};
    std::atomic<int> beyond{0};
    RunChunked<NoLane>(
        {.chunks = kChunks, .lanes = 8, .window = kWindow},
        [&](std::int64_t chunk, NoLane&) {
            if (chunk >= released.load() + kWindow) beyond.fetch_add(1);
            briefly();
        },
        [&](Plain& work) {
            for (int c = 0; c < kChunks; ++c) {
                work.WaitFor(c + 1);
                released.store(c + 1);
                work.Release(c + 1);
            }
        });
    EXPECT_EQ(beyond.load(), 0);
}

TEST(ChunkedWork, AnErrorInAChunkIsRaisedToTheWaiter) {
    EXPECT_THROW(RunChunked<NoLane>(
                     {.chunks = 50, .lanes = 3},
                     [](std::int64_t chunk, NoLane&) {
                         if (chunk == 17) throw std::runtime_error("chunk 17 failed");
                     },
                     [](Plain& work) { work.WaitFor(50); }),
                 std::runtime_error);
}

TEST(ChunkedWork, StoppingLeavesTheRestUndone) {
    std::atomic<int> ran{0};
    RunChunked<NoLane>(
        {.chunks = 100000, .lanes = 2}, [&](std::int64_t, NoLane&) { ran.fetch_add(1), briefly(); },
        [&](Plain& work) {
            work.WaitFor(3);
            work.Stop();
            const int atStop = ran.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(ran.load(), atStop);
        });
    EXPECT_LT(ran.load(), 100000);
}

// Each thread keeps a state of its own, and every chunk is counted in the
// state of exactly one of them.
TEST(ChunkedWork, LaneStatesAddUpToEveryChunk) {
    struct Count {
        std::int64_t chunks = 0;
        std::int64_t sum = 0;
    };
    const auto [chunks, sum] = RunChunked<Count>(
        {.chunks = 1000, .lanes = 5},
        [](std::int64_t chunk, Count& lane) {
            ++lane.chunks;
            lane.sum += chunk;
        },
        [](LanedWork<Count>& work) {
            std::int64_t chunks = 0, sum = 0;
            for (const Count& lane : work.Lanes()) chunks += lane.chunks, sum += lane.sum;
            return std::pair{chunks, sum};
        });
    EXPECT_EQ(chunks, 1000);
    EXPECT_EQ(sum, 999 * 1000 / 2);
}

// However the caller's side of a work ends (it returns early, as a cancel
// does, or raises an error), the threads have stopped when RunChunked
// returns: nothing is written after, neither into the lanes' states, which
// are gone, nor into the caller's memory, which may go at once.
TEST(ChunkedWork, NoThreadRunsOnPastAnyWayOut) {
    struct Peak {
        std::vector<float> scratch = std::vector<float>(64);
        float peak = 0.0f;
    };
    for (int round = 0; round < 40; ++round) {
        auto written = std::make_unique<std::vector<std::atomic<int>>>(4000);
        std::atomic<int> chunksRun{0};
        auto work = [&](std::int64_t chunk, Peak& lane) {
            briefly();
            lane.scratch[static_cast<std::size_t>(chunk) % 64] = static_cast<float>(chunk);
            lane.peak = std::max(lane.peak, static_cast<float>(chunk));
            (*written)[static_cast<std::size_t>(chunk)].store(1);
            chunksRun.fetch_add(1);
        };
        const bool cancelled = round % 2 == 0;
        try {
            RunChunked<Peak>({.chunks = 4000, .lanes = 6}, work, [&](LanedWork<Peak>& running) {
                running.WaitFor(1 + round);
                if (cancelled) return;
                throw std::runtime_error("the writer failed");
            });
            EXPECT_TRUE(cancelled);
        } catch (const std::runtime_error&) {
            EXPECT_FALSE(cancelled);
        }
        const int atReturn = chunksRun.load();
        written.reset();  // the caller's memory goes at once
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(chunksRun.load(), atReturn);
        EXPECT_LT(atReturn, 4000);
    }
}

TEST(BackgroundThread, WaitForFollowsTheFrontierAndRaisesTheBodysError) {
    Frontier made;
    BackgroundThread counting([&](const std::atomic<bool>&) {
        for (int k = 1; k <= 100; ++k) {
            briefly();
            made.Publish(k);
        }
    });
    counting.WaitFor(made, 60);
    EXPECT_GE(made.Reached(), 60);
    counting.WaitFor(made, 100);

    Frontier none;
    BackgroundThread failing([](const std::atomic<bool>&) { throw std::runtime_error("no"); });
    EXPECT_THROW(failing.WaitFor(none, 1), std::runtime_error);
}

TEST(BackgroundThread, AFollowerStopsWhileWaitingForItsInput) {
    Frontier input, output;
    {
        BackgroundThread follower([&](const std::atomic<bool>& stop) {
            if (BackgroundThread::Await(input, 10, stop)) output.Publish(1);
        });
        input.Publish(5);  // never enough
    }  // returns: the follower saw the stop
    EXPECT_EQ(output.Reached(), 0);
}

// Pages warmed on other cores read as zero and keep what is written to them,
// and a buffer given back while they are still being warmed is given back safely.
TEST(PageWarming, WarmedBuffersReadZeroAndCanBeDroppedMidway) {
    constexpr std::size_t kBytes = std::size_t{96} << 20;
    platform::SampleBuffer buffer(kBytes);
    buffer.WarmAhead(kBytes);
    float* samples = buffer.Singles(0, kBytes / 4);
    for (std::size_t k = 0; k < kBytes / 4; k += 4099) ASSERT_EQ(samples[k], 0.0f) << k;
    for (std::size_t k = 0; k < kBytes / 4; k += 1021) samples[k] = static_cast<float>(k);
    for (std::size_t k = 0; k < kBytes / 4; k += 1021) ASSERT_EQ(samples[k], static_cast<float>(k)) << k;

    for (int round = 0; round < 5; ++round) {
        platform::SampleBuffer dropped(kBytes);
        dropped.WarmAhead(kBytes);
    }
}

namespace {
// A short-lived windowed work in a frame of its own, as the writer has it.
__attribute__((noinline)) void shortWindowedWork(std::int64_t chunks) {
    std::atomic<int> sum{0};
    RunChunked<NoLane>(
        {.chunks = chunks, .lanes = 6, .window = 14},
        [&](std::int64_t chunk, NoLane&) { sum.fetch_add(static_cast<int>(chunk)); },
        [&](Plain& work) {
            for (std::int64_t c = 0; c < chunks; ++c) {
                work.WaitFor(c + 1);
                work.Release(c + 1);
            }
        });
}
// Writes over the stack where the work was.
__attribute__((noinline)) int scribble() {
    volatile char block[8192];
    for (std::size_t k = 0; k < sizeof block; ++k) block[k] = static_cast<char>(k);
    return block[100];
}
}  // namespace

// Once a work is gone no thread touches it: its frame can be reused at once.
TEST(ChunkedWork, NothingRunsOnAfterTheWorkIsGone) {
    for (int round = 0; round < 300; ++round) {
        shortWindowedWork(1 + round % 5);
        EXPECT_EQ(scribble(), 100);
    }
}
