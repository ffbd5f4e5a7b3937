#include "platform/PageWarming.h"

#include <algorithm>
#include <atomic>
#include <sys/mman.h>
#include <thread>

namespace platform {

namespace {

// One large page at a time: a thread is never far ahead of the others.
constexpr std::size_t kChunk = std::size_t{2} << 20;
// A few cores zero pages faster than one core fills them.
constexpr unsigned kMostThreads = 4;

}  // namespace

struct PageWarming::Range {
    std::uint8_t* start;
    std::size_t bytes;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
};

PageWarming::PageWarming(std::uint8_t* start, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned count = std::min(kMostThreads, cores > 1 ? cores - 1 : 0u);
    if (count == 0 || bytes < 2 * kChunk) return;
    range_ = std::make_shared<Range>();
    range_->start = start;
    range_->bytes = bytes;
    auto warm = [range = range_]() {
        while (!range->stop.load(std::memory_order_relaxed)) {
            const std::size_t at = range->next.fetch_add(kChunk, std::memory_order_relaxed);
            if (at >= range->bytes) return;
            const std::size_t length = std::min(kChunk, range->bytes - at);
            // A system that cannot do this leaves the pages to be faulted in
            // as they are filled.
            if (::madvise(range->start + at, length, MADV_POPULATE_WRITE) != 0) {
                range->stop.store(true, std::memory_order_relaxed);
                return;
            }
        }
    };
    try {
        for (unsigned k = 0; k < count; ++k) {
            // Warming is only a help: refused a thread, it stops at once
            // rather than leave the whole range to fewer threads, which the
            // owner would then wait for. Those started end within a step.
            if (!tasks_.Run(warm)) {
                range_->stop.store(true, std::memory_order_relaxed);
                tasks_.Wait();
                return;
            }
        }
    } catch (...) {
        // Handing a copy of `warm` over can run out of memory before the pool
        // is asked: the threads already started stop before the error goes on.
        range_->stop.store(true, std::memory_order_relaxed);
        throw;
    }
#else
    (void)start;
    (void)bytes;
#endif
}

PageWarming::~PageWarming() {
    if (range_) range_->stop.store(true, std::memory_order_relaxed);
    tasks_.Wait();
}

}  // namespace platform
