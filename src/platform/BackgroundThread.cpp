#include "platform/BackgroundThread.h"

#include "platform/CooperativeThread.h"

#include <boost/context/fiber.hpp>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

namespace platform {

namespace {
// A waiting worker naps this long between looks, well inside its time slice.
constexpr std::chrono::microseconds kNap{300};
// A waiting body looks more often: the work before it moves on in steps of
// about a millisecond.
constexpr std::chrono::microseconds kBodyNap{40};
// Set while this thread runs a body that could have no thread of its own: the
// body is then on a worker, which must give the event loop its turns.
thread_local bool onWorker = false;
}  // namespace

BackgroundThread::BackgroundThread(Body body) : body_(std::move(body)) {
    here_ = !task_.Run([this] { runBody(); });
}

void BackgroundThread::runBody() {
    try {
        body_(stop_);
    } catch (const boost::context::detail::forced_unwind&) {
        throw;  // a worker abandoned at quit, unwinding through the body
    } catch (...) {
        std::lock_guard lock(mutex_);
        error_ = std::current_exception();
    }
    body_ = nullptr;
    ended_.store(true, std::memory_order_release);
}

BackgroundThread::~BackgroundThread() { Stop(); }

void BackgroundThread::Stop() {
    stop_.store(true);
    task_.Wait();
}

void BackgroundThread::WaitFor(const Frontier& frontier, std::int64_t samples) {
    if (here_ && frontier.Reached() < samples && !ended_.load() && !stop_.load()) {
        // Restored on every way out, the unwinding of an abandoned worker too.
        struct OnWorker {
            bool outer = std::exchange(onWorker, true);
            ~OnWorker() { onWorker = outer; }
        } marked;
        runBody();
    }
    while (frontier.Reached() < samples) {
        if (ended_.load(std::memory_order_acquire)) {
            std::exception_ptr error;
            {
                std::lock_guard lock(mutex_);
                error = error_;
            }
            if (error) std::rethrow_exception(error);
            // The body may have published its last step just before it ended.
            if (frontier.Reached() >= samples) return;
            throw std::logic_error("background work ended before it was done");
        }
        if (here_) throw std::logic_error("background work stopped before it was done");
        std::this_thread::sleep_for(kNap);
        YieldIfSliceUsed();
    }
}

bool BackgroundThread::Await(const Frontier& frontier, std::int64_t samples, const std::atomic<bool>& stop) {
    if (onWorker) YieldIfSliceUsed();
    while (frontier.Reached() < samples) {
        if (stop.load(std::memory_order_relaxed)) return false;
        std::this_thread::sleep_for(kBodyNap);
        if (onWorker) YieldIfSliceUsed();
    }
    return !stop.load(std::memory_order_relaxed);
}

}  // namespace platform
