#pragma once

#include "platform/FrameworkError.h"

#include <cstddef>
#include <vector>

namespace platform {

// The framework's arrays: indexed from 0; an index outside the array is the
// framework's out-of-bounds error, never a stray memory access.
template <typename T>
class CheckedArray {
public:
    CheckedArray() = default;
    explicit CheckedArray(std::size_t count) : items_(count) {}

    std::size_t Count() const { return items_.size(); }
    void Resize(std::size_t count) { items_.resize(count); }
    void Clear() { items_.clear(); }

    T& operator[](long index) { return items_[checked(index)]; }
    const T& operator[](long index) const { return items_[checked(index)]; }

private:
    std::size_t checked(long index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= items_.size())
            throw FrameworkError(error_number::kOutOfBounds, "Out of bounds");
        return static_cast<std::size_t>(index);
    }
    std::vector<T> items_;
};

}  // namespace platform
