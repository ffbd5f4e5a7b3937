#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/CorePool.h"

namespace platform {

// Pure arithmetic over a long sound, cut into chunks and done on other cores
// while the worker that asked for it goes on as before: it waits for the
// chunks in order (giving the event loop its turns), shows its progress and
// looks for a cancel at its own points, and so sees nothing but an earlier
// finish. The chunks' work must touch nothing but memory no one else writes
// meanwhile: never a widget, a property or a file.
//
// A work exists only inside RunChunked (below), which cannot be left, by a
// return, a cancel or an error, before its threads are stopped and joined.
class ChunkedWork {
public:
    // Told, on the thread that finished a chunk, each time the run of done
    // chunks from the first grows: its new length. It is told under the
    // lock the waiting worker takes, so it must not block: no allocation,
    // no system call.
    using Advance = std::function<void(std::int64_t doneChunks)>;
    struct Plan {
        std::int64_t chunks = 0;
        // Up to this many threads take the chunks roughly in order.
        unsigned lanes = DefaultLanes();
        // With a window, a chunk is begun only once the chunks more than
        // `window` before it have been handed back with Release.
        std::int64_t window = 0;
        Advance advance = {};
    };

    ChunkedWork(const ChunkedWork&) = delete;
    ChunkedWork& operator=(const ChunkedWork&) = delete;

    // Waits until chunks 0 .. n - 1 are all done. In a worker the event loop
    // keeps its turns meanwhile. An error raised by a chunk's work is raised
    // here.
    void WaitFor(std::int64_t n);
    // Waits until every chunk is done.
    void WaitForAll() { WaitFor(chunks_); }
    // How many chunks from the first are done, without waiting.
    std::int64_t Done();
    // The chunks before `n` are no longer needed (windowed work only).
    void Release(std::int64_t n);
    // Asks the threads to take no further chunk and waits for them.
    void Stop();

    // The threads worth starting on this machine: the cores but one, at most six.
    static unsigned DefaultLanes();

protected:
    explicit ChunkedWork(const Plan& plan);
    ~ChunkedWork();
    // Starts the threads: work(chunk, lane) for every chunk, `lane` telling
    // the threads apart. The threads the system refuses are done without;
    // with none at all, the waiter does each chunk itself as it waits for it,
    // as lane 0.
    void Start(std::function<void(std::int64_t chunk, unsigned lane)> work);
    unsigned LaneCount() const { return lanes_; }

private:
    void run(unsigned lane);
    // Records a chunk as done and tells the advance.
    void finished(std::int64_t chunk);
    // Without threads: does chunks here until the first n are done.
    void workHere(std::int64_t n);

    const std::int64_t chunks_;
    const unsigned lanes_;
    const std::int64_t window_;
    const Advance advance_;
    std::function<void(std::int64_t, unsigned)> work_;
    unsigned started_ = 0;  // lanes given a thread; read by the owner only
    std::unique_ptr<bool[]> done_;            // under the mutex
    std::atomic<std::int64_t> contiguous_{0};  // chunks done from the first
    std::atomic<std::int64_t> next_{0};
    std::atomic<std::int64_t> released_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::exception_ptr error_;
    TaskGroup tasks_;
};

// A chunked work whose threads each keep a state of their own (a running
// peak, a scratch buffer): the states belong to the work, not to its caller,
// so they live exactly as long as the threads that write them.
template <class Lane>
class LanedWork final : public ChunkedWork {
public:
    using Work = std::function<void(std::int64_t chunk, Lane& lane)>;

    // Every lane's state, once every chunk is done.
    std::vector<Lane>& Lanes() {
        WaitForAll();
        return lanes_;
    }

private:
    template <class L, class Follow>
    friend auto RunChunked(const ChunkedWork::Plan& plan, typename LanedWork<L>::Work work, Follow&& follow);

    LanedWork(const Plan& plan, Work work) : ChunkedWork(plan), lanes_(std::max(LaneCount(), 1u)) {
        Start([this, work = std::move(work)](std::int64_t chunk, unsigned lane) { work(chunk, lanes_[lane]); });
    }
    // The threads are joined here, before the lanes' states go.
    ~LanedWork() { Stop(); }

    std::vector<Lane> lanes_;
};

// Runs work(chunk, lane state) over the plan's chunks on other cores while
// follow(work) runs here, and hands back what follow returns. However follow
// ends, the threads are stopped and joined before this returns: the work
// lives only inside this call, so whatever the work's function touches was
// there before it began and is still there when its last thread ends.
template <class Lane, class Follow>
auto RunChunked(const ChunkedWork::Plan& plan, typename LanedWork<Lane>::Work work, Follow&& follow) {
    LanedWork<Lane> running(plan, std::move(work));
    return std::forward<Follow>(follow)(running);
}

}  // namespace platform
