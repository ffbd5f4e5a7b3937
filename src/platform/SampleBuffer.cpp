#include "platform/SampleBuffer.h"

#include "platform/FrameworkError.h"

#include <new>

namespace platform {

void SampleBuffer::outOfBounds() {
    throw FrameworkError(error_number::kOutOfBounds, "Out of bounds");
}

SampleBufferPtr NewSampleBuffer(std::size_t bytes) {
    try {
        return std::make_shared<SampleBuffer>(bytes);
    } catch (const std::bad_alloc&) {
        throw FrameworkError(error_number::kOutOfMemory, "Out of memory");
    } catch (const std::length_error&) {
        throw FrameworkError(error_number::kOutOfMemory, "Out of memory");
    }
}

}  // namespace platform
