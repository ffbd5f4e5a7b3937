#include "platform/SampleBuffer.h"

#include "platform/FaultInjection.h"
#include "platform/FrameworkError.h"
#include "platform/PageWarming.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

// From this size on a buffer gets pages of its own from the system.
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;
// The large pages the system may back such a buffer with; aligning the
// buffer to them lets it, which spares hundreds of thousands of page faults
// on a long sound.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t roundUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

// Fresh zero pages of at least `bytes`, aligned to a large page. Sets
// `mapped` to the length to give back.
std::uint8_t* mapZeroed(std::size_t bytes, std::size_t& mapped) {
    const std::size_t length = roundUp(bytes, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
    if (length > SIZE_MAX - kLargePage) throw std::bad_alloc();
    const std::size_t total = length + kLargePage;
    void* region = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) throw std::bad_alloc();
    auto* first = static_cast<std::uint8_t*>(region);
    auto* start = reinterpret_cast<std::uint8_t*>(roundUp(reinterpret_cast<std::uintptr_t>(first), kLargePage));
    if (start > first) ::munmap(first, static_cast<std::size_t>(start - first));
    const std::size_t tail = static_cast<std::size_t>(first + total - (start + length));
    if (tail > 0) ::munmap(start + length, tail);
#ifdef MADV_HUGEPAGE
    ::madvise(start, length, MADV_HUGEPAGE);  // a hint; without it the buffer still works
#endif
    mapped = length;
    return start;
}

}  // namespace

SampleBuffer::SampleBuffer(std::size_t bytes) : size_(bytes) {
    if (bytes == 0) return;
    faults::CheckAllocation(bytes);
    if (bytes >= kMappedFrom) {
        data_ = mapZeroed(bytes, mapped_);
        return;
    }
    data_ = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
    if (data_ == nullptr) throw std::bad_alloc();
}

SampleBuffer::~SampleBuffer() { release(); }

SampleBuffer::SampleBuffer(const SampleBuffer& other) : SampleBuffer(other.size_) {
    if (size_ > 0) std::memcpy(data_, other.data_, size_);
}

SampleBuffer& SampleBuffer::operator=(const SampleBuffer& other) {
    if (this == &other) return *this;
    SampleBuffer copy(other);
    std::swap(data_, copy.data_);
    std::swap(size_, copy.size_);
    std::swap(mapped_, copy.mapped_);
    std::swap(warming_, copy.warming_);
    return *this;
}

void SampleBuffer::SetSize(std::size_t bytes) {
    if (bytes == size_) return;
    SampleBuffer resized(bytes);
    if (size_ > 0 && bytes > 0) std::memcpy(resized.data_, data_, std::min(size_, bytes));
    std::swap(data_, resized.data_);
    std::swap(size_, resized.size_);
    std::swap(mapped_, resized.mapped_);
    std::swap(warming_, resized.warming_);
}

void SampleBuffer::WarmAhead(std::size_t bytes) {
    // Heap memory may be reused and already present; only fresh pages need it.
    if (mapped_ == 0 || warming_) return;
    warming_ = std::make_unique<PageWarming>(data_, std::min(bytes, size_));
}

void SampleBuffer::release() {
    warming_.reset();
    if (data_ == nullptr) return;
    if (mapped_ > 0)
        ::munmap(data_, mapped_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
}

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
