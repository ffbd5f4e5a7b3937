#pragma once

// This test program replaces the global operator new, so that a thread can
// plan the failure of one of its own allocations: the road through which
// memory runs out somewhere inside a call, at every place it can. The plan
// is the planning thread's alone; other threads (the pool's, the test
// framework's) allocate as ever.
class FailingAllocation {
public:
    // The n-th allocation this thread makes from now on fails (n >= 1), as
    // when memory has run out.
    explicit FailingAllocation(int n);
    // Whatever has not yet failed no longer will.
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // Whether the planned allocation came, and failed.
    bool Failed() const;
};
