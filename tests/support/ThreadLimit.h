#pragma once

#include "platform/FaultInjection.h"

// One way a thread limit can meet a run: the thread starts let through, then
// how many are refused. Planned inside a platform::faults::Scope.
struct ThreadLimit {
    const char* name;
    int spared;  // thread starts let through before the refusals
    int count;   // how many are refused; negative: all

    void Plan() const { platform::faults::RefuseThreads(spared, count); }
};
