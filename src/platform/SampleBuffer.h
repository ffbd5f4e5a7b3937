#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace platform {

class PageWarming;

// A resizable byte buffer of native-order 32-bit floats, addressed by byte
// offset as the sound code counts it. New bytes read as 0.0.
//
// A large buffer is taken straight from the system as fresh pages, which
// read as zero without being written: a sound of several hundred megabytes
// costs no zero-filling pass (and no stall of the event loop) when it is
// made, and its pages are touched only as the code that fills it gets there.
class SampleBuffer {
public:
    explicit SampleBuffer(std::size_t bytes = 0);
    ~SampleBuffer();
    SampleBuffer(const SampleBuffer& other);
    SampleBuffer& operator=(const SampleBuffer& other);

    std::size_t Size() const { return size_; }
    void SetSize(std::size_t bytes);

    // Lowers the size to `bytes` without moving the samples (a larger value
    // is ignored): for a buffer rewritten in place into a shorter sound. The
    // memory past the new size stays the buffer's until it is released.
    void Shrink(std::size_t bytes) {
        if (bytes < size_) size_ = bytes;
    }

    // Has the pages of the first `bytes` faulted in on other cores, from the
    // start on, for code about to fill them in order. Only worth it for a
    // buffer the code will fill whole; pages never written cost nothing
    // unless warmed.
    void WarmAhead(std::size_t bytes);

    // Out-of-range offsets raise the framework's out-of-bounds error rather
    // than touch memory that is not the buffer's.
    float SingleValue(std::size_t offset) const {
        if (offset + sizeof(float) > size_ || offset > size_) outOfBounds();
        float value;
        std::memcpy(&value, data_ + offset, sizeof value);
        return value;
    }
    void SetSingleValue(std::size_t offset, float value) {
        if (offset + sizeof(float) > size_ || offset > size_) outOfBounds();
        std::memcpy(data_ + offset, &value, sizeof value);
    }

    // `count` whole samples from byte `offset` (a multiple of 4) as floats,
    // for a loop that checks its range once instead of once per sample.
    // Raises the out-of-bounds error when the range is not inside the buffer.
    float* Singles(std::size_t offset, std::size_t count) {
        checkRange(offset, count);
        return reinterpret_cast<float*>(data_ + offset);
    }
    const float* Singles(std::size_t offset, std::size_t count) const {
        checkRange(offset, count);
        return reinterpret_cast<const float*>(data_ + offset);
    }

    // Whole-sample views for bulk copies (playback blocks, file I/O).
    std::uint8_t* Data() { return data_; }
    const std::uint8_t* Data() const { return data_; }

private:
    void checkRange(std::size_t offset, std::size_t count) const {
        if (offset % sizeof(float) != 0 || offset > size_ || count > (size_ - offset) / sizeof(float)) outOfBounds();
    }
    [[noreturn]] static void outOfBounds();
    void release();

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;  // length of the system mapping; 0 when from the heap
    std::unique_ptr<PageWarming> warming_;  // stopped before the pages go back
};

// Buffers are shared by reference; dropping the last one frees the sound.
using SampleBufferPtr = std::shared_ptr<SampleBuffer>;

// Allocates a zero-filled buffer; a failed allocation is a framework error.
SampleBufferPtr NewSampleBuffer(std::size_t bytes);

}  // namespace platform
