#include "allocation/BusyPool.h"
#include "allocation/FailingAllocation.h"
#include "platform/BackgroundThread.h"
#include "platform/ChunkedWork.h"
#include "platform/CorePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Memory that runs out while a task is handed to the pool, at each
// allocation on the way, with every thread of the pool held, so that the task
// needs a thread of its own: the task is either taken and run once, or handed
// back and never run, and the pool goes on as if it had never been asked. The
// owners of tasks then make do with fewer threads, as when the system refuses
// one, and end as they would have.

using platform::BackgroundThread;
using platform::ChunkedWork;
using platform::Frontier;
using platform::TaskGroup;

namespace {

// A task that never runs, or is never let go, would be waited for for ever:
// a wait this long fails instead. It times nothing; the waits end at once
// when all is well.
constexpr std::chrono::seconds kPatience{30};
// Far more allocations than starting a few threads makes.
constexpr int kMostAllocations = 64;

template <class Done>
bool within(Done done) {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Calls attempt(n) for n = 1, 2, ..., attempt planning that the n-th
// allocation of what it tries fails and telling whether that failure came:
// once one does not, every allocation on the way has failed in turn. A
// failure raised out of the attempt is one, and the next is tried all the
// same: what it left behind may show only later.
template <class Attempt>
void failEachAllocationInTurn(Attempt attempt) {
    for (int n = 1; n <= kMostAllocations; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        try {
            if (!attempt(n)) return;
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "the failed allocation was raised";
        }
    }
    ADD_FAILURE() << "allocations never stopped failing";
}

}  // namespace

class FailedAllocationInRun : public ::testing::TestWithParam<int> {};

// Whichever allocation of a group's Run fails, Run returns: a task it hands
// back is let go at once and never runs, a task it takes runs once. Nothing
// is left counted of a task handed back, neither a thread on its way nor the
// task itself nor a task in its group: a later task on the pool, still
// without a free thread, gets one of its own and runs at once.
TEST_P(FailedAllocationInRun, TakesTheTaskWholeOrNotAtAll) {
    BusyPool busy;
    // Taken, the task keeps the thread it got, so the pool stays busy.
    std::atomic<int> runs{0};
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> held = token;
    std::function<void()> task = [&runs, &busy, token = std::move(token)] {
        runs.fetch_add(1);
        busy.Hold();
    };
    TaskGroup group;
    bool taken = false;
    bool threw = false;
    bool failed = false;
    {
        const FailingAllocation failing(GetParam());
        try {
            taken = group.Run(std::move(task));
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        failed = failing.Failed();
    }
    EXPECT_FALSE(threw);
    EXPECT_EQ(taken, !failed);
    if (!taken) {
        EXPECT_TRUE(held.expired());  // let go before Run returns
    }

    std::atomic<bool> laterRan{false};
    TaskGroup later;
    const int threads = BusyPool::ProcessThreads();
    EXPECT_TRUE(later.Run([&laterRan] { laterRan.store(true); }));
    EXPECT_EQ(BusyPool::ProcessThreads(), threads + 1);
    EXPECT_TRUE(within([&] { return laterRan.load(); }));

    busy.Release();
    later.Wait();
    group.Wait();
    EXPECT_TRUE(within([&] { return held.expired(); }));
    EXPECT_EQ(runs.load(), taken ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(EachOfTheFirstSix, FailedAllocationInRun, ::testing::Range(1, 7));

namespace {

// A chunked work whose threads are started while the n-th allocation of
// their start fails; it counts the runs of each chunk.
class CountedWork final : public ChunkedWork {
public:
    CountedWork(const Plan& plan, int failing) : ChunkedWork(plan), runs_(static_cast<std::size_t>(plan.chunks)) {
        std::function<void(std::int64_t, unsigned)> work = [this](std::int64_t chunk, unsigned) {
            runs_[static_cast<std::size_t>(chunk)].fetch_add(1);
        };
        const FailingAllocation allocation(failing);
        Start(std::move(work));
        failed_ = allocation.Failed();
    }
    ~CountedWork() { Stop(); }

    bool Failed() const { return failed_; }
    // How many chunks ran other than once.
    std::int64_t Miscounted() const {
        return std::count_if(runs_.begin(), runs_.end(), [](const std::atomic<int>& runs) { return runs.load() != 1; });
    }

private:
    std::vector<std::atomic<int>> runs_;
    bool failed_ = false;
};

}  // namespace

// Every chunk is done exactly once, in windowed works too, on the lanes that
// started, and on the waiter when none did.
TEST(FailedAllocationAtAThreadStart, AChunkedWorkStillDoesEveryChunk) {
    constexpr std::int64_t kChunks = 500;
    for (const std::int64_t window : {std::int64_t{0}, std::int64_t{3}}) {
        SCOPED_TRACE(window ? "windowed" : "not windowed");
        failEachAllocationInTurn([&](int n) {
            const BusyPool busy;
            std::atomic<std::int64_t> lastAdvance{0};
            CountedWork work({.chunks = kChunks, .lanes = 3, .window = window,
                              .advance = [&](std::int64_t done) { lastAdvance.store(done); }},
                             n);
            for (std::int64_t c = 0; c < kChunks; ++c) {
                work.WaitFor(c + 1);
                work.Release(c + 1);
            }
            work.Stop();
            EXPECT_EQ(work.Miscounted(), 0);
            EXPECT_EQ(lastAdvance.load(), kChunks);
            return work.Failed();
        });
    }
}

// The follower's body runs once and whole, on its own thread or, without
// one, on its waiter.
TEST(FailedAllocationAtAThreadStart, AFollowerStillCompletes) {
    failEachAllocationInTurn([](int n) {
        const BusyPool busy;
        const auto input = std::make_shared<Frontier>();
        input->Publish(1000);
        const auto output = std::make_shared<Frontier>();
        const auto runs = std::make_shared<std::atomic<int>>(0);
        BackgroundThread::Body body = [input, output, runs](const std::atomic<bool>& stop) {
            runs->fetch_add(1);
            for (int k = 100; k <= 1000; k += 100) {
                if (!BackgroundThread::Await(*input, k, stop)) return;
                output->Publish(k);
            }
        };
        std::optional<BackgroundThread> follower;
        bool failed = false;
        {
            const FailingAllocation allocation(n);
            follower.emplace(std::move(body));
            failed = allocation.Failed();
        }
        follower->WaitFor(*output, 1000);
        follower.reset();
        EXPECT_EQ(output->Reached(), 1000);
        EXPECT_EQ(runs->load(), 1);
        return failed;
    });
}
