#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

// A resizable byte buffer of native-order 32-bit floats, addressed by byte
// offset as the sound code counts it. New bytes read as 0.0.
class SampleBuffer {
public:
    explicit SampleBuffer(std::size_t bytes = 0) : bytes_(bytes, 0) {}

    std::size_t Size() const { return bytes_.size(); }
    void SetSize(std::size_t bytes) { bytes_.resize(bytes, 0); }

    // Out-of-range offsets raise the framework's out-of-bounds error rather
    // than touch memory that is not the buffer's.
    float SingleValue(std::size_t offset) const {
        if (offset + sizeof(float) > bytes_.size() || offset > bytes_.size()) outOfBounds();
        float value;
        std::memcpy(&value, bytes_.data() + offset, sizeof value);
        return value;
    }
    void SetSingleValue(std::size_t offset, float value) {
        if (offset + sizeof(float) > bytes_.size() || offset > bytes_.size()) outOfBounds();
        std::memcpy(bytes_.data() + offset, &value, sizeof value);
    }

    // Whole-sample views for bulk copies (playback blocks, file I/O).
    std::uint8_t* Data() { return bytes_.data(); }
    const std::uint8_t* Data() const { return bytes_.data(); }

private:
    [[noreturn]] static void outOfBounds();
    std::vector<std::uint8_t> bytes_;
};

// Buffers are shared by reference; dropping the last one frees the sound.
using SampleBufferPtr = std::shared_ptr<SampleBuffer>;

// Allocates a zero-filled buffer; a failed allocation is a framework error.
SampleBufferPtr NewSampleBuffer(std::size_t bytes);

}  // namespace platform
