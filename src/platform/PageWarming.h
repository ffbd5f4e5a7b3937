#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/CorePool.h"

namespace platform {

// Faults in the pages of a fresh buffer on background threads, from its start
// on, while the code that fills it works its way along behind. The system
// zero-fills each fresh page on its first touch, and on a long sound that
// zero-filling costs as much as the arithmetic: done on other cores it is
// out of the way. The threads only ask the system for the pages; they never
// read or write a byte, so nothing the program computes depends on them.
class PageWarming {
public:
    // Starts warming [start, start + bytes). Nothing is started where the
    // system cannot warm pages ahead, nor kept where it refuses a thread
    // (the buffer then fills as before).
    PageWarming(std::uint8_t* start, std::size_t bytes);
    // Stops the threads and waits for them: the pages may be given back after.
    ~PageWarming();
    PageWarming(const PageWarming&) = delete;
    PageWarming& operator=(const PageWarming&) = delete;

    struct Range;

private:
    std::shared_ptr<Range> range_;
    TaskGroup tasks_;  // last: waited for first
};

}  // namespace platform
