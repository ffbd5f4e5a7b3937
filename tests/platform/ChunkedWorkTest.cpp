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

namespace {
void briefly() { std::this_thread::sleep_for(std::chrono::microseconds(50)); }
}  // namespace

TEST(ChunkedWork, EveryChunkIsDoneOnceAndWaitForCoversThePrefix) {
    constexpr int kChunks = 200;
    std::vector<std::atomic<int>> runs(kChunks);
    std::vector<std::int64_t> advances;
    ChunkedWork work(
        kChunks, [&](std::int64_t chunk, unsigned) { runs[static_cast<std::size_t>(chunk)].fetch_add(1); }, 4, 0,
        [&](std::int64_t done) { advances.push_back(done); });
    for (int n = 1; n <= kChunks; n += 37) {
        work.WaitFor(n);
        for (int k = 0; k < n; ++k) ASSERT_EQ(runs[static_cast<std::size_t>(k)].load(), 1) << k;
        EXPECT_GE(work.Done(), n);
    }
    work.WaitFor(kChunks);
    work.Stop();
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
    ChunkedWork work(
        kChunks,
        [&](std::int64_t chunk, unsigned) {
            if (chunk >= released.load() + kWindow) beyond.fetch_add(1);
            briefly();
        },
        8, kWindow);
    for (int c = 0; c < kChunks; ++c) {
        work.WaitFor(c + 1);
        released.store(c + 1);
        work.Release(c + 1);
    }
    EXPECT_EQ(beyond.load(), 0);
}

TEST(ChunkedWork, AnErrorInAChunkIsRaisedToTheWaiter) {
    ChunkedWork work(
        50,
        [](std::int64_t chunk, unsigned) {
            if (chunk == 17) throw std::runtime_error("chunk 17 failed");
        },
        3);
    EXPECT_THROW(work.WaitFor(50), std::runtime_error);
}

TEST(ChunkedWork, StoppingLeavesTheRestUndone) {
    std::atomic<int> ran{0};
    {
        ChunkedWork work(
            100000, [&](std::int64_t, unsigned) { ran.fetch_add(1), briefly(); }, 2);
        work.WaitFor(3);
        work.Stop();
        const int atStop = ran.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(ran.load(), atStop);
    }
    EXPECT_LT(ran.load(), 100000);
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
    ChunkedWork work(
        chunks, [&](std::int64_t chunk, unsigned) { sum.fetch_add(static_cast<int>(chunk)); }, 6, 14);
    for (std::int64_t c = 0; c < chunks; ++c) {
        work.WaitFor(c + 1);
        work.Release(c + 1);
    }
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
