#include "platform/CooperativeThread.h"

#include <QThread>
#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

namespace ctx = boost::context;

namespace platform {

namespace {
// Qt's modal dialogs opened inside a worker need about 85 KB of stack.
constexpr std::size_t kStackSize = 1 << 20;
constexpr int kCallsPerClockRead = 1024;

ErrorReport& errorReport() {
    static ErrorReport report;
    return report;
}
}  // namespace

struct CooperativeThread::Fiber {
    ctx::fiber worker;  // the worker, while it is suspended
    ctx::fiber back;    // whoever resumed it, while it runs
    bool running = false;
    int loopLevel = 0;  // event-loop depth at the last resume
    std::chrono::steady_clock::time_point sliceStart;
    std::exception_ptr error;
};

namespace {
CooperativeThread::Fiber* current = nullptr;
}

namespace detail {
void yieldSlow() {
    yieldCountdown = kCallsPerClockRead;
    CooperativeThread::Fiber* fiber = current;
    if (fiber == nullptr) return;
    if (std::chrono::steady_clock::now() - fiber->sliceStart < CooperativeThread::kSlice) return;
    // A modal loop the worker opened runs on the worker's own stack: leaving it
    // from here would strand that loop, so wait for the worker's own level.
    if (QThread::currentThread()->loopLevel() != fiber->loopLevel) return;
    fiber->back = std::move(fiber->back).resume();
}
}  // namespace detail

CooperativeThread::CooperativeThread(QObject* parent) : QObject(parent) {
    resumeTimer_.setSingleShot(true);
    resumeTimer_.setInterval(0);
    connect(&resumeTimer_, &QTimer::timeout, this, &CooperativeThread::resume);
}

CooperativeThread::~CooperativeThread() { Abandon(); }

void CooperativeThread::Run() {
    if (IsRunning()) return;
    fiber_ = std::make_unique<Fiber>();
    Fiber* fiber = fiber_.get();
    fiber->running = true;
    fiber->worker = ctx::fiber(std::allocator_arg, ctx::protected_fixedsize_stack(kStackSize),
                               [this, fiber](ctx::fiber&& back) {
                                   fiber->back = std::move(back);
                                   try {
                                       if (body_) body_();
                                   } catch (const ctx::detail::forced_unwind&) {
                                       throw;
                                   } catch (...) {
                                       fiber->error = std::current_exception();
                                   }
                                   fiber->running = false;
                                   return std::move(fiber->back);
                               });
    resumeTimer_.start();
}

bool CooperativeThread::IsRunning() const { return fiber_ && fiber_->running; }

void CooperativeThread::Abandon() {
    resumeTimer_.stop();
    if (!fiber_ || fiber_.get() == current) return;
    fiber_.reset();  // a suspended worker's stack unwinds here
}

void CooperativeThread::resume() {
    Fiber* fiber = fiber_.get();
    if (fiber == nullptr || !fiber->running || !fiber->worker) return;
    Fiber* previous = current;
    current = fiber;
    fiber->loopLevel = QThread::currentThread()->loopLevel();
    fiber->sliceStart = std::chrono::steady_clock::now();
    detail::yieldCountdown = kCallsPerClockRead;
    fiber->worker = std::move(fiber->worker).resume();
    current = previous;
    if (fiber->running) {
        resumeTimer_.start();
        return;
    }
    std::exception_ptr error = std::move(fiber->error);
    fiber_.reset();
    if (error) ReportError(error);
}

void SetErrorReport(ErrorReport report) { errorReport() = std::move(report); }

void ReportError(std::exception_ptr error) {
    if (errorReport()) {
        errorReport()(error);
    }
}

}  // namespace platform
