#pragma once

#include "platform/RoutineGuard.h"

#include <QObject>
#include <boost/context/fiber.hpp>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>

namespace platform {

namespace detail {
// Calls left before Yield() looks at the clock. Kept inline and global so a
// per-sample Yield() is one decrement and one predictable branch.
inline int yieldCountdown = 1;
void yieldSlow();
}  // namespace detail

// Gives the event loop a turn when the running worker has used its time
// slice. Cheap enough to call once per sample. Outside a worker (on the event
// loop, or inside a modal loop the worker itself opened) it never switches.
inline void Yield() {
    if (--detail::yieldCountdown > 0) [[likely]] return;
    detail::yieldSlow();
}

// For a hot loop that yields once per pass and keeps its state in registers:
// QuietYields() is how many Yield() calls from now would only count down
// (never look at the clock, never switch), and CountQuietYields(n), for n up
// to that many, does exactly what n such calls do. So the loop runs those
// passes without a call in them and counts their yields after.
inline int QuietYields() { return detail::yieldCountdown - 1; }
inline void CountQuietYields(int n) { detail::yieldCountdown -= n; }

// A yield that looks at the clock now, as the batched yields do at the end of
// their batch: for a worker that waits or does slow work between yields.
inline void YieldIfSliceUsed() {
    CountQuietYields(QuietYields());
    Yield();
}

// Ends a batch of `passes` such passes: yields as that many calls would have.
inline void EndQuietBatch(int passes) {
    if (QuietYields() > 0)
        CountQuietYields(passes);
    else
        Yield();
}

// A cooperative worker thread. Its body runs on the GUI thread, on a stack of
// its own, and hands control back to the event loop only at Yield(): so the
// worker may touch widgets, start timers and show modal boxes, and no lock is
// needed for the state it shares with event handlers.
class CooperativeThread : public QObject {
    Q_OBJECT
public:
    explicit CooperativeThread(QObject* parent = nullptr);
    ~CooperativeThread() override;

    // The body run by Run(); set once when the thread is built.
    void SetBody(std::function<void()> body) { body_ = std::move(body); }

    // Starts the body. Ignored while the thread is running.
    void Run();

    // True from Run() until the body returns, suspended at a yield included.
    bool IsRunning() const;

    // Ends a suspended worker without running it further: its stack is unwound
    // and its destructors run. Used at quit.
    void Abandon();

    // The time slice a worker runs before it yields to the event loop.
    static constexpr std::chrono::milliseconds kSlice{5};

    struct Fiber;  // the worker's stack and its switching state

private:
    void resume();

    std::function<void()> body_;
    std::unique_ptr<Fiber> fiber_;
    QTimer resumeTimer_;
};

// Where an error that leaves a worker, a handler or a timer action goes. The
// application installs its unhandled-error report here; it is called on the
// event loop with the exception.
using ErrorReport = std::function<void(std::exception_ptr)>;
void SetErrorReport(ErrorReport report);
void ReportError(std::exception_ptr error);

// Runs an event handler so that no exception leaves it into Qt: an error goes
// to the error report instead.
// The unwinding of an abandoned worker passes through untouched.
template <typename F>
void Guarded(F&& handler) {
    try {
        handler();
    } catch (const boost::context::detail::forced_unwind&) {
        throw;
    } catch (...) {
        ReportError(std::current_exception());
    }
}

// The same for a handler that is a routine of the program: an error raised
// in it without a routine is named after `routine` (see RoutineGuard.h).
template <typename F>
void Guarded(const QString& routine, F&& handler) {
    Guarded([&] { InRoutine(routine, handler); });
}

}  // namespace platform
