#include "platform/BackgroundThread.h"
#include "platform/ChunkedWork.h"
#include "platform/FaultInjection.h"
#include "platform/PageWarming.h"
#include "platform/SampleBuffer.h"
#include "support/ThreadLimit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Work on other cores when the system refuses some or all of its threads, as
// a process or cgroup thread limit does: the work goes on with the threads
// that started, and with none on the thread that waits for it, and ends as
// it would have.

namespace faults = platform::faults;
using platform::BackgroundThread;
using platform::Frontier;
using platform::LanedWork;
using platform::RunChunked;

namespace {

// Lanes of a six-lane work: none, the first only, all but the second, the
// first three, and a work that only loses a late lane.
const ThreadLimit kRefusals[] = {
    {"every thread", 0, -1}, {"all but the first", 1, -1}, {"the first only", 0, 1},
    {"from the fourth on", 3, -1}, {"the sixth only", 5, 1},
};

struct Tally {
    std::int64_t chunks = 0;
    std::int64_t sum = 0;
};

}  // namespace

// Every chunk is done exactly once, in windowed works too, and the lanes'
// states hold them all.
TEST(ThreadRefusal, AChunkedWorkStillDoesEveryChunk) {
    constexpr std::int64_t kChunks = 500;
    for (const ThreadLimit& refusal : kRefusals) {
        for (const std::int64_t window : {std::int64_t{0}, std::int64_t{3}}) {
            SCOPED_TRACE(std::string(refusal.name) + (window ? ", windowed" : ""));
            faults::Scope plan;
            refusal.Plan();
            std::vector<std::atomic<int>> runs(kChunks);
            std::int64_t lastAdvance = 0;
            const Tally total = RunChunked<Tally>(
                {.chunks = kChunks, .lanes = 6, .window = window, .advance = [&](std::int64_t done) { lastAdvance = done; }},
                [&](std::int64_t chunk, Tally& lane) {
                    runs[static_cast<std::size_t>(chunk)].fetch_add(1);
                    ++lane.chunks;
                    lane.sum += chunk;
                },
                [&](LanedWork<Tally>& work) {
                    for (std::int64_t c = 0; c < kChunks; ++c) {
                        work.WaitFor(c + 1);
                        work.Release(c + 1);
                    }
                    Tally all;
                    for (const Tally& lane : work.Lanes()) all.chunks += lane.chunks, all.sum += lane.sum;
                    return all;
                });
            EXPECT_GE(faults::FailuresInjected(), 1);
            for (std::int64_t c = 0; c < kChunks; ++c) ASSERT_EQ(runs[static_cast<std::size_t>(c)].load(), 1) << c;
            EXPECT_EQ(total.chunks, kChunks);
            EXPECT_EQ(total.sum, (kChunks - 1) * kChunks / 2);
            EXPECT_EQ(lastAdvance, kChunks);
        }
    }
}

// With no thread at all, the chunks are done by the waiter, and a chunk's
// error reaches it as it would from a thread, each time it asks.
TEST(ThreadRefusal, WithoutThreadsTheWaiterDoesTheChunksAndMeetsTheirErrors) {
    faults::Scope plan;
    faults::RefuseThreads();
    const std::thread::id here = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    RunChunked<Tally>(
        {.chunks = 40, .lanes = 4},
        [&](std::int64_t, Tally&) {
            if (std::this_thread::get_id() != here) elsewhere.fetch_add(1);
        },
        [](LanedWork<Tally>& work) { work.WaitForAll(); });
    EXPECT_EQ(elsewhere.load(), 0);

    int raised = 0;
    RunChunked<Tally>(
        {.chunks = 40, .lanes = 4},
        [](std::int64_t chunk, Tally&) {
            if (chunk == 17) throw std::runtime_error("chunk 17 failed");
        },
        [&](LanedWork<Tally>& work) {
            for (int asked = 0; asked < 2; ++asked) {
                try {
                    work.WaitForAll();
                } catch (const std::runtime_error&) {
                    ++raised;
                }
            }
            EXPECT_EQ(work.Done(), 17);
        });
    EXPECT_EQ(raised, 2);
}

// A follower refused its thread runs on the waiter, whole, when first waited
// for, following work that has been done by then; its error is raised there.
TEST(ThreadRefusal, ARefusedFollowerRunsOnItsWaiter) {
    faults::Scope plan;
    faults::RefuseThreads();
    const auto input = std::make_shared<Frontier>();
    input->Publish(1000);
    const auto output = std::make_shared<Frontier>();
    std::thread::id ranOn;
    BackgroundThread follower([input, output, &ranOn](const std::atomic<bool>& stop) {
        ranOn = std::this_thread::get_id();
        for (int k = 100; k <= 1000; k += 100) {
            if (!BackgroundThread::Await(*input, k, stop)) return;
            output->Publish(k);
        }
    });
    EXPECT_EQ(output->Reached(), 0);  // nothing runs before it is waited for
    follower.WaitFor(*output, 300);
    EXPECT_EQ(output->Reached(), 1000);
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    BackgroundThread failing([](const std::atomic<bool>&) { throw std::runtime_error("no"); });
    Frontier none;
    EXPECT_THROW(failing.WaitFor(none, 1), std::runtime_error);
}

// A follower refused its thread and never waited for never runs, and lets go
// of what it holds when it goes.
TEST(ThreadRefusal, ARefusedFollowerDroppedUnwaitedNeverRuns) {
    faults::Scope plan;
    faults::RefuseThreads();
    const auto held = std::make_shared<int>(0);
    {
        BackgroundThread follower([held](const std::atomic<bool>&) { *held = 1; });
        EXPECT_EQ(held.use_count(), 2);
    }
    EXPECT_EQ(*held, 0);
    EXPECT_EQ(held.use_count(), 1);
}

namespace {
// How many of the pages of [start, start + bytes) are in memory.
std::size_t residentPages(const std::uint8_t* start, std::size_t bytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (::mincore(const_cast<std::uint8_t*>(start), bytes, in.data()) != 0) return 0;
    std::size_t count = 0;
    for (const unsigned char flags : in) count += flags & 1u;
    return count;
}
}  // namespace

// Warming that cannot start all its threads stops those it started at once,
// rather than leave them the whole range to warm while its owner works on:
// the pages in memory stay as they were while the owner fills a buffer of
// its own.
TEST(ThreadRefusal, PageWarmingRefusedALaterThreadStopsTheOthers) {
    constexpr std::size_t kBytes = std::size_t{256} << 20;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
#ifdef MADV_POPULATE_WRITE
    {
        platform::SampleBuffer probe(kBytes);
        if (::madvise(probe.Data(), page, MADV_POPULATE_WRITE) != 0) GTEST_SKIP() << "no pages are warmed ahead here";
    }
#else
    GTEST_SKIP() << "no pages are warmed ahead here";
#endif
    faults::Scope plan;
    faults::RefuseThreads(1);
    platform::SampleBuffer buffer(kBytes);
    const platform::PageWarming refused(buffer.Data(), kBytes);
    EXPECT_EQ(faults::FailuresInjected(), 1);
    const std::size_t warmed = residentPages(buffer.Data(), kBytes);
    EXPECT_LT(warmed, kBytes / page / 4);
    std::vector<std::uint8_t> own(std::size_t{128} << 20);
    for (std::size_t k = 0; k < own.size(); k += page) own[k] = static_cast<std::uint8_t>(k / page);
    EXPECT_EQ(residentPages(buffer.Data(), kBytes), warmed);
}
