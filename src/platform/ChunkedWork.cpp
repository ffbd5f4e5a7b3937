#include "platform/ChunkedWork.h"

#include "platform/CooperativeThread.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace platform {

namespace {
// How long a waiting worker sleeps before it looks again; well inside the
// time slice, so the event loop keeps its cadence.
constexpr std::chrono::microseconds kNap{500};
}  // namespace

unsigned ChunkedWork::DefaultLanes() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 6u);
}

ChunkedWork::ChunkedWork(const Plan& plan)
    : chunks_(std::max<std::int64_t>(plan.chunks, 0)),
      lanes_(static_cast<unsigned>(std::clamp<std::int64_t>(chunks_, 0, std::max(plan.lanes, 1u)))),
      window_(plan.window),
      advance_(plan.advance),
      done_(new bool[static_cast<std::size_t>(std::max<std::int64_t>(chunks_, 1))]()) {}

ChunkedWork::~ChunkedWork() { Stop(); }

void ChunkedWork::Start(std::function<void(std::int64_t chunk, unsigned lane)> work) {
    work_ = std::move(work);
    // A refused thread leaves the chunks to the lanes already running; a
    // lane's number is its place in that run, so the first refusal ends it.
    while (started_ < lanes_ && tasks_.Run([this, lane = started_] { run(lane); })) ++started_;
}

void ChunkedWork::run(unsigned lane) {
    for (;;) {
        std::int64_t chunk;
        if (window_ > 0) {
            // Wait for room: the chunk about to be taken must lie within the
            // window after the chunks handed back. Looking and taking go
            // together, or two threads could both take the last place.
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] {
                return stop_.load() || next_.load() >= chunks_ || next_.load() < released_.load() + window_;
            });
            if (stop_.load()) return;
            chunk = next_.fetch_add(1);
        } else {
            if (stop_.load(std::memory_order_relaxed)) return;
            chunk = next_.fetch_add(1);
        }
        if (chunk >= chunks_) return;
        try {
            work_(chunk, lane);
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!error_) error_ = std::current_exception();
            stop_.store(true);
            changed_.notify_all();
            return;
        }
        finished(chunk);
    }
}

void ChunkedWork::finished(std::int64_t chunk) {
    std::lock_guard lock(mutex_);
    done_[static_cast<std::size_t>(chunk)] = true;
    std::int64_t contiguous = contiguous_.load(std::memory_order_relaxed);
    if (contiguous == chunk) {
        while (contiguous < chunks_ && done_[static_cast<std::size_t>(contiguous)]) ++contiguous;
        contiguous_.store(contiguous, std::memory_order_release);
        if (advance_) advance_(contiguous);
    }
    changed_.notify_all();
}

void ChunkedWork::workHere(std::int64_t n) {
    // In order, one chunk between two looks at the event loop: the same
    // work, chunk by chunk, as the threads would have done.
    while (Done() < n) {
        // No thread runs, so the work's state is this thread's alone. A
        // chunk that failed stays undone: asked again, the work fails again.
        if (error_) std::rethrow_exception(error_);
        if (stop_.load()) throw std::logic_error("chunked work stopped before it was done");
        const std::int64_t chunk = next_.fetch_add(1);
        try {
            work_(chunk, 0);
        } catch (...) {
            error_ = std::current_exception();
            throw;
        }
        finished(chunk);
        YieldIfSliceUsed();
    }
}

std::int64_t ChunkedWork::Done() { return contiguous_.load(std::memory_order_acquire); }

void ChunkedWork::WaitFor(std::int64_t n) {
    n = std::min(n, chunks_);
    if (started_ == 0) return workHere(n);
    while (Done() < n) {
        // Raising allocates: done after the mutex is let go.
        std::exception_ptr error;
        bool stopped = false;
        {
            std::unique_lock lock(mutex_);
            if (!error_) changed_.wait_for(lock, kNap);
            error = error_;
            stopped = stop_.load();
        }
        if (error) std::rethrow_exception(error);
        if (stopped && Done() < n) throw std::logic_error("chunked work stopped before it was done");
        YieldIfSliceUsed();
    }
}

void ChunkedWork::Release(std::int64_t n) {
    std::lock_guard lock(mutex_);
    if (n > released_.load()) released_.store(n);
    changed_.notify_all();
}

void ChunkedWork::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_.store(true);
        changed_.notify_all();
    }
    tasks_.Wait();
}

}  // namespace platform
