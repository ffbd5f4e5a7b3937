/*
 * Keeps one planned set of failures and wraps the system calls, the buffer check and the thread
 * start check around it. The file and allocation plan is plain unsynchronised state, while the
 * thread plan is atomic because tasks reach the pool from any thread. Each hook first tests
 * plan.any or threadsPlanned, so an empty plan costs one branch before the real call. Every
 * injected failure is counted for FailuresInjected().
 */
#include "platform/FaultInjection.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace platform::faults {

namespace {

struct Plan {
    bool any = false;
    bool reads = false;
    std::int64_t readsLeft = 0;
    int readError = 0;
    bool writes = false;
    std::int64_t writesLeft = 0;
    int writeError = 0;
    int openReadError = 0;
    int openWriteError = 0;
    int closeError = 0;
    bool allocations = false;
    std::size_t allocationFrom = 0;
    int allocationsSpared = 0;
    std::function<void()> beforeWrite;
    int injected = 0;
};

Plan plan;

// Read by whichever thread hands a task to the pool.
std::atomic<int> threadsSpared{0};
std::atomic<int> threadsRefused{0};  // left to refuse; negative: all
std::atomic<bool> threadsPlanned{false};
std::atomic<int> threadsInjected{0};

// Must run after every change to the plan, or the hooks would skip a new failure or keep testing a
// spent one.
void update() {
    plan.any = plan.reads || plan.writes || plan.openReadError != 0 || plan.openWriteError != 0 ||
               plan.closeError != 0 || plan.allocations || static_cast<bool>(plan.beforeWrite);
}

// Counts the failure so that FailuresInjected() sees it.
int failWith(int error) {
    ++plan.injected;
    errno = error;
    return -1;
}

}  // namespace

void FailReadsAfter(std::int64_t bytes, int error) {
    plan.reads = true;
    plan.readsLeft = bytes;
    plan.readError = error;
    update();
}

void FailWritesAfter(std::int64_t bytes, int error) {
    plan.writes = true;
    plan.writesLeft = bytes;
    plan.writeError = error;
    update();
}

void FailNextOpen(bool forWriting, int error) {
    (forWriting ? plan.openWriteError : plan.openReadError) = error;
    update();
}

void FailCloses(int error) {
    plan.closeError = error;
    update();
}

void FailAllocations(std::size_t bytes, int spared) {
    plan.allocations = true;
    plan.allocationFrom = bytes;
    plan.allocationsSpared = spared;
    update();
}

void BeforeNextWrite(std::function<void()> action) {
    plan.beforeWrite = std::move(action);
    update();
}

void RefuseThreads(int spared, int count) {
    threadsSpared.store(spared);
    threadsRefused.store(count);
    threadsPlanned.store(count != 0);
}

void Clear() {
    plan = Plan{};
    threadsPlanned.store(false);
    threadsSpared.store(0);
    threadsRefused.store(0);
    threadsInjected.store(0);
}

int FailuresInjected() { return plan.injected + threadsInjected.load(); }

int Open(const char* path, int flags, mode_t mode) {
    if (plan.any) {
        const bool forWriting = (flags & O_ACCMODE) != O_RDONLY;
        int& error = forWriting ? plan.openWriteError : plan.openReadError;
        // A planned open failure is spent once: it is cleared before failing, so only the next
        // open of that kind is hit.
        if (error != 0) {
            const int planned = error;
            error = 0;
            update();
            return failWith(planned);
        }
    }
    return ::open(path, flags, mode);
}

ssize_t Pread(int fd, void* buffer, std::size_t count, off_t offset) {
    if (!plan.any || !plan.reads) return ::pread(fd, buffer, count, offset);
    // Once the budget is spent every read fails. With 100 bytes left, a 150-byte read returns at
    // most 100, and the read after it fails.
    if (plan.readsLeft <= 0) return failWith(plan.readError);
    if (static_cast<std::int64_t>(count) > plan.readsLeft) count = static_cast<std::size_t>(plan.readsLeft);
    const ssize_t got = ::pread(fd, buffer, count, offset);
    if (got > 0) plan.readsLeft -= got;
    return got;
}

ssize_t Pwrite(int fd, const void* buffer, std::size_t count, off_t offset) {
    if (plan.any && plan.beforeWrite) {
        // Moved out and cleared before it runs, so an action that itself writes through the
        // streams does not run again.
        const std::function<void()> action = std::move(plan.beforeWrite);
        plan.beforeWrite = nullptr;
        update();
        action();
    }
    if (!plan.any || !plan.writes) return ::pwrite(fd, buffer, count, offset);
    if (plan.writesLeft <= 0) return failWith(plan.writeError);
    if (static_cast<std::int64_t>(count) > plan.writesLeft) count = static_cast<std::size_t>(plan.writesLeft);
    const ssize_t put = ::pwrite(fd, buffer, count, offset);
    if (put > 0) plan.writesLeft -= put;
    return put;
}

int Close(int fd) {
    // The descriptor is closed first, and only a close that succeeded is turned into the planned
    // error, so a real error is kept.
    const int result = ::close(fd);
    if (plan.any && plan.closeError != 0 && result == 0) return failWith(plan.closeError);
    return result;
}

void CheckAllocation(std::size_t bytes) {
    if (!plan.any || !plan.allocations || bytes < plan.allocationFrom) return;
    // Only allocations of at least allocationFrom bytes count against the spared ones.
    if (plan.allocationsSpared > 0) {
        --plan.allocationsSpared;
        return;
    }
    ++plan.injected;
    throw std::bad_alloc();
}

bool ThreadStartRefused() {
    if (!threadsPlanned.load(std::memory_order_relaxed)) return false;
    if (threadsSpared.load() > 0) {
        threadsSpared.fetch_sub(1);
        return false;
    }
    const int left = threadsRefused.load();
    // A negative count refuses every start without counting down; zero means the planned refusals
    // are spent.
    if (left == 0) return false;
    if (left > 0) threadsRefused.store(left - 1);
    threadsInjected.fetch_add(1);
    return true;
}

}  // namespace platform::faults
