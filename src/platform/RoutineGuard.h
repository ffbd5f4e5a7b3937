#pragma once

#include <QString>
#include <utility>

namespace platform {

// The guard at the entry of a program routine. The framework records where
// an error arose: an error raised without a routine (a failed allocation, a
// nil object, an index out of bounds, a std exception, an error a pool thread
// raised and the worker raises again) takes the name of the innermost routine
// that was running. An error that already names its routine passes through
// unchanged, so the outer routines it leaves add nothing.

// Call inside a catch block: passes the current error on as a FrameworkError,
// named after `routine` when it names no routine yet. The unwinding of an
// abandoned worker passes through untouched.
[[noreturn]] void RethrowFromRoutine(const QString& routine);

// Runs `body` as the routine `routine`, with the guard above around it.
template <typename F>
decltype(auto) InRoutine(const QString& routine, F&& body) {
    try {
        return std::forward<F>(body)();
    } catch (...) {
        RethrowFromRoutine(routine);
    }
}

}  // namespace platform
