#include "platform/BackgroundThread.h"

#include "platform/CooperativeThread.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace platform {

namespace {
// A waiting worker naps this long between looks, well inside its time slice.
constexpr std::chrono::microseconds kNap{300};
// A waiting body looks more often: the work before it moves on in steps of
// about a millisecond.
constexpr std::chrono::microseconds kBodyNap{40};
}  // namespace

BackgroundThread::BackgroundThread(Body body) {
    task_.Run([this, body = std::move(body)] {
        try {
            body(stop_);
        } catch (...) {
            std::lock_guard lock(mutex_);
            error_ = std::current_exception();
        }
        ended_.store(true, std::memory_order_release);
    });
}

BackgroundThread::~BackgroundThread() { Stop(); }

void BackgroundThread::Stop() {
    stop_.store(true);
    task_.Wait();
}

void BackgroundThread::WaitFor(const Frontier& frontier, std::int64_t samples) {
    while (frontier.Reached() < samples) {
        if (ended_.load(std::memory_order_acquire)) {
            std::lock_guard lock(mutex_);
            if (error_) std::rethrow_exception(error_);
            // The body may have published its last step just before it ended.
            if (frontier.Reached() >= samples) return;
            throw std::logic_error("background work ended before it was done");
        }
        std::this_thread::sleep_for(kNap);
        YieldIfSliceUsed();
    }
}

bool BackgroundThread::Await(const Frontier& frontier, std::int64_t samples, const std::atomic<bool>& stop) {
    while (frontier.Reached() < samples) {
        if (stop.load(std::memory_order_relaxed)) return false;
        std::this_thread::sleep_for(kBodyNap);
    }
    return !stop.load(std::memory_order_relaxed);
}

}  // namespace platform
