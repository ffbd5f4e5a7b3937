#include "allocation/BusyPool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

// The threads the process has besides the pool's, counted before any test
// hands the pool a task (and so before the pool starts its threads). Nothing
// in this program starts a thread but the pool.
int othersThreads = 0;

class CountOtherThreads : public ::testing::Environment {
public:
    void SetUp() override {
        // The first thread a program starts may bring one that the system
        // keeps for itself (ThreadSanitizer's): it comes now, not with the
        // pool's.
        std::thread([] {}).join();
        othersThreads = BusyPool::ProcessThreads();
    }
};

[[maybe_unused]] const auto* const counted = ::testing::AddGlobalTestEnvironment(new CountOtherThreads);

// Far more than the pool has threads in any test here: past it something
// other than the pool starts threads, and the count above no longer tells
// the pool's.
constexpr int kMostHolders = 500;

}  // namespace

int BusyPool::ProcessThreads() {
    int threads = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++threads;
    return threads;
}

BusyPool::BusyPool() {
    // One holder at a time, each waited for until it holds its thread: then
    // holders and threads are counted at rest. A thread still on its way back
    // from an earlier test's task is not yet free, so the pool starts another
    // for a holder meanwhile; the count goes on until it too holds one. The
    // first holder is asked for whatever the count: the pool may not have
    // started its threads yet.
    std::unique_lock lock(mutex_);
    for (int asked = 0; asked == 0 || holding_ < ProcessThreads() - othersThreads;) {
        if (asked == kMostHolders) {
            ADD_FAILURE() << "the pool's threads could not all be held";
            return;
        }
        lock.unlock();
        const bool taken = holders_.Run([this] { Hold(); });
        lock.lock();
        if (!taken) {
            ADD_FAILURE() << "the system refused the pool a thread";
            return;
        }
        ++asked;
        changed_.wait(lock, [&] { return holding_ == asked; });
    }
}

void BusyPool::Hold() {
    std::unique_lock lock(mutex_);
    ++holding_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
}

void BusyPool::Release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
    holders_.Wait();
}
