#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>

#include "platform/CorePool.h"

namespace platform {

// How far work on another core has got: the samples before it are final.
// Written by one thread, read by any.
class Frontier {
public:
    void Publish(std::int64_t samples) { samples_.store(samples, std::memory_order_release); }
    std::int64_t Reached() const { return samples_.load(std::memory_order_acquire); }

private:
    std::atomic<std::int64_t> samples_{0};
};

// One long piece of pure arithmetic on a core of its own, following the work
// before it and followed by the worker that started it. The same rules as
// for ChunkedWork: the body touches only memory no one else writes meanwhile.
// Such a thread outlives the stage that starts it, so its body holds what it
// touches itself, by copy or by a share of it (the sound, the frontiers it
// follows and publishes, its results), never by a reference into its owner
// or a caller: whatever order its owners go in, nothing it touches is gone
// before it ends.
//
// When the system refuses the thread, the body runs on the worker instead,
// whole, the first time the worker waits for it; by then the work it
// follows has been done (the stages wait for each other in order), and the
// body gives the event loop its turns while it runs.
class BackgroundThread {
public:
    // body(stop) runs at once; it should return soon after `stop` is set.
    using Body = std::function<void(const std::atomic<bool>& stop)>;
    explicit BackgroundThread(Body body);
    // Stops and waits: nothing runs on after the owner is gone.
    ~BackgroundThread();
    BackgroundThread(const BackgroundThread&) = delete;
    BackgroundThread& operator=(const BackgroundThread&) = delete;

    // Waits until `frontier` has reached `samples` or the body has ended. In
    // a worker the event loop keeps its turns meanwhile. An error raised by
    // the body is raised here.
    void WaitFor(const Frontier& frontier, std::int64_t samples);
    void Stop();

    // For a body: waits until `frontier` has reached `samples`; false when
    // asked to stop first.
    static bool Await(const Frontier& frontier, std::int64_t samples, const std::atomic<bool>& stop);

private:
    void runBody();

    Body body_;  // let go by whoever ran it, as soon as it ends
    bool here_ = false;  // refused a thread: the worker runs the body
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::mutex mutex_;
    std::exception_ptr error_;
    TaskGroup task_;  // last: waited for first
};

}  // namespace platform
