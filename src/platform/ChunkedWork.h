#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/CorePool.h"

namespace platform {

// Pure arithmetic over a long sound, cut into chunks and done on other cores
// while the worker that asked for it goes on as before: it waits for the
// chunks in order (giving the event loop its turns), shows its progress and
// looks for a cancel at its own points, and so sees nothing but an earlier
// finish. The chunks' work must touch nothing but memory no one else writes
// meanwhile: never a widget, a property or a file.
class ChunkedWork {
public:
    // work(chunk, lane) for chunk = 0 .. chunks - 1, taken roughly in order by
    // up to `lanes` threads (`lane` tells a thread's scratch apart). With a
    // window, a chunk is begun only once the chunks more than `window` before
    // it have been handed back with Release.
    using Work = std::function<void(std::int64_t chunk, unsigned lane)>;
    // Told, on the thread that finished a chunk, each time the run of done
    // chunks from the first grows: its new length.
    using Advance = std::function<void(std::int64_t doneChunks)>;
    ChunkedWork(std::int64_t chunks, Work work, unsigned lanes = DefaultLanes(), std::int64_t window = 0,
                Advance advance = {});
    // Stops and waits: nothing runs on after the work is gone.
    ~ChunkedWork();
    ChunkedWork(const ChunkedWork&) = delete;
    ChunkedWork& operator=(const ChunkedWork&) = delete;

    // Waits until chunks 0 .. n - 1 are all done. In a worker the event loop
    // keeps its turns meanwhile. An error raised by a chunk's work is raised
    // here.
    void WaitFor(std::int64_t n);
    // How many chunks from the first are done, without waiting.
    std::int64_t Done();
    // The chunks before `n` are no longer needed (windowed work only).
    void Release(std::int64_t n);
    // Asks the threads to take no further chunk and waits for them.
    void Stop();

    // The threads worth starting on this machine: the cores but one, at most six.
    static unsigned DefaultLanes();

private:
    void run(unsigned lane);

    const std::int64_t chunks_;
    const Work work_;
    const std::int64_t window_;
    const Advance advance_;
    std::unique_ptr<bool[]> done_;            // under the mutex
    std::atomic<std::int64_t> contiguous_{0};  // chunks done from the first
    std::atomic<std::int64_t> next_{0};
    std::atomic<std::int64_t> released_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::exception_ptr error_;
    TaskGroup tasks_;  // last: waited for first
};

}  // namespace platform
