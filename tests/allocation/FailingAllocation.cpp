/*
 * Replaces every global operator new and delete so that a thread can plan the failure of one
 * allocation. Each allocation first counts down the calling thread's allowance, and the one that
 * brings it to zero returns null and sets the thread's flag; all others take memory from malloc,
 * or posix_memalign for over-aligned requests. FailingAllocation's constructor arms the countdown
 * for its own thread, its destructor disarms it, and Failed reads the flag. The throwing forms
 * turn that null into std::bad_alloc, and the nothrow forms return it.
 */
#include "allocation/FailingAllocation.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Allocations this thread may still make before the planned one; zero when
// none is planned. Plain values: read on every allocation, even before main.
thread_local int allowed = 0;
// Set only by the allocation that fails. The destructor leaves it alone, so it keeps its value
// until the next plan clears it.
thread_local bool failed = false;

void* allocate(std::size_t bytes, std::size_t alignment) noexcept {
    // With allowed = 3, the first two calls leave 2 and then 1, and the third reaches 0 and fails.
    // Later calls see 0 and pass, so each plan fails at most one allocation.
    if (allowed > 0 && --allowed == 0) {
        failed = true;
        return nullptr;
    }
    // malloc(0) may return null, which the throwing forms would take for exhausted memory.
    bytes = std::max<std::size_t>(bytes, 1);
    // An alignment of 0 (from the plain forms), or any alignment no stricter than the default,
    // goes to malloc, whose blocks already meet it.
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return std::malloc(bytes);
    void* memory = nullptr;
    // posix_memalign rejects alignments below sizeof(void*), hence the raise. A nonzero result
    // from it becomes the same null as a planned failure.
    return ::posix_memalign(&memory, std::max(alignment, sizeof(void*)), bytes) == 0 ? memory : nullptr;
}

void* allocateOrThrow(std::size_t bytes, std::size_t alignment) {
    void* memory = allocate(bytes, alignment);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

}  // namespace

// An n of zero or below plans nothing, since allocate only counts down a positive allowance.
// Clearing failed keeps an earlier plan's outcome from showing here.
FailingAllocation::FailingAllocation(int n) {
    allowed = n;
    failed = false;
}

FailingAllocation::~FailingAllocation() { allowed = 0; }

bool FailingAllocation::Failed() const { return failed; }

// Every form, so that no allocation escapes the plan and every block goes
// back to the allocator it came from (the sanitizers check that it does).
void* operator new(std::size_t bytes) { return allocateOrThrow(bytes, 0); }
void* operator new[](std::size_t bytes) { return allocateOrThrow(bytes, 0); }
void* operator new(std::size_t bytes, std::align_val_t alignment) {
    return allocateOrThrow(bytes, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) {
    return allocateOrThrow(bytes, static_cast<std::size_t>(alignment));
}
// The nothrow forms pass the planned null straight to the caller.
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return allocate(bytes, 0); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return allocate(bytes, 0); }
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(bytes, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(bytes, static_cast<std::size_t>(alignment));
}

// Every block comes from malloc or posix_memalign, and both go back through free, so each form
// ignores the size and alignment it is handed.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
