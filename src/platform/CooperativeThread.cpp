#include "platform/CooperativeThread.h"

#include <QThread>
#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

// GCC names the sanitizer it builds for with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define VEMTRIX_ASAN_FIBERS 1
#elif defined(__SANITIZE_THREAD__)
#define VEMTRIX_TSAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEMTRIX_ASAN_FIBERS 1
#elif __has_feature(thread_sanitizer)
#define VEMTRIX_TSAN_FIBERS 1
#endif
#endif

#if defined(VEMTRIX_ASAN_FIBERS)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#if defined(VEMTRIX_TSAN_FIBERS)
#include <sanitizer/tsan_interface.h>
#endif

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
    // Stack bounds, for AddressSanitizer's view of every switch.
    const void* workerBottom = nullptr;
    std::size_t workerSize = 0;
    const void* backBottom = nullptr;
    std::size_t backSize = 0;
    bool running = false;
    int loopLevel = 0;  // event-loop depth at the last resume
    std::chrono::steady_clock::time_point sliceStart;
    std::exception_ptr error;
#if defined(VEMTRIX_TSAN_FIBERS)
    // ThreadSanitizer's records of the worker and of whoever resumed it.
    void* tsanWorker = nullptr;
    void* tsanBack = nullptr;
#endif
};

namespace {
CooperativeThread::Fiber* current = nullptr;

// AddressSanitizer must be told about each switch between stacks, or it
// takes the worker's frames for overflows of the event loop's stack.
#if defined(VEMTRIX_ASAN_FIBERS)
void startSwitch(void** fakeStack, const void* bottom, std::size_t size) {
    __sanitizer_start_switch_fiber(fakeStack, bottom, size);
}
void finishSwitch(void* fakeStack, const void** bottom, std::size_t* size) {
    __sanitizer_finish_switch_fiber(fakeStack, bottom, size);
}
#else
void startSwitch(void**, const void*, std::size_t) {}
void finishSwitch(void*, const void**, std::size_t*) {}
#endif

// ThreadSanitizer keeps a call stack for each fiber and must hear of a switch
// right before the jump, or it reports a worker's frames as if the event loop
// had called them. Each switch also orders all that ran before it before all
// that runs after, as running on the one shared thread does.
#if defined(VEMTRIX_TSAN_FIBERS)
struct TsanFibers {
    void* worker;
    void* back;
};
TsanFibers tsanToWorker(CooperativeThread::Fiber& fiber) {
    fiber.tsanBack = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(fiber.tsanWorker, 0);
    return {fiber.tsanWorker, fiber.tsanBack};
}
void tsanToBack(const CooperativeThread::Fiber& fiber) { __tsan_switch_to_fiber(fiber.tsanBack, 0); }
// A worker leaves for the last time (at its end or its unwinding) without
// switching: the frames that return on the way out are its own. Its resumer
// takes over once its stack is gone.
void tsanWorkerGone(TsanFibers fibers) {
    __tsan_switch_to_fiber(fibers.back, 0);
    __tsan_destroy_fiber(fibers.worker);
}
// Making a fiber already runs the first lines of its stack: while one of
// these lives, what runs is counted as the worker's.
class TsanMakingWorker {
public:
    explicit TsanMakingWorker(CooperativeThread::Fiber& fiber) : back_(__tsan_get_current_fiber()) {
        fiber.tsanWorker = __tsan_create_fiber(0);
        __tsan_switch_to_fiber(fiber.tsanWorker, 0);
    }
    ~TsanMakingWorker() { __tsan_switch_to_fiber(back_, 0); }
    TsanMakingWorker(const TsanMakingWorker&) = delete;
    TsanMakingWorker& operator=(const TsanMakingWorker&) = delete;

private:
    void* back_;
};
#else
struct TsanFibers {};
TsanFibers tsanToWorker(CooperativeThread::Fiber&) { return {}; }
void tsanToBack(const CooperativeThread::Fiber&) {}
void tsanWorkerGone(TsanFibers) {}
struct TsanMakingWorker {
    explicit TsanMakingWorker(CooperativeThread::Fiber&) {}
};
#endif

// The protected stack, remembering where it lies.
struct RecordingStack {
    ctx::protected_fixedsize_stack stack{kStackSize};
    CooperativeThread::Fiber* fiber;

    ctx::stack_context allocate() {
        ctx::stack_context context = stack.allocate();
        fiber->workerBottom = static_cast<char*>(context.sp) - context.size;
        fiber->workerSize = context.size;
        return context;
    }
    void deallocate(ctx::stack_context& context) noexcept {
#if defined(VEMTRIX_ASAN_FIBERS)
        // The frames the worker left by switching away never cleared their
        // redzones; pages the system hands out again at this address (a sound
        // buffer's) would look like a stack to AddressSanitizer.
        ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(context.sp) - context.size, context.size);
#endif
        stack.deallocate(context);
    }
};
}  // namespace

namespace detail {
void yieldSlow() {
    yieldCountdown = kCallsPerClockRead;
    CooperativeThread::Fiber* fiber = current;
    if (fiber == nullptr) return;
    if (std::chrono::steady_clock::now() - fiber->sliceStart < CooperativeThread::kSlice) return;
    // A modal loop the worker opened runs on the worker's own stack: leaving it
    // from here would strand that loop, so wait for the worker's own level.
    if (QThread::currentThread()->loopLevel() != fiber->loopLevel) return;
    void* fakeStack = nullptr;
    startSwitch(&fakeStack, fiber->backBottom, fiber->backSize);
    tsanToBack(*fiber);
    try {
        fiber->back = std::move(fiber->back).resume();
    } catch (const ctx::detail::forced_unwind&) {
        // Abandoned: the body's frames unwind from here, on their fake stack.
        finishSwitch(fakeStack, &fiber->backBottom, &fiber->backSize);
        throw;
    }
    finishSwitch(fakeStack, &fiber->backBottom, &fiber->backSize);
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
    [[maybe_unused]] const TsanMakingWorker making(*fiber);
    // The entry runs its first lines between the two halves of a switch, when
    // AddressSanitizer gives out no fake frames, and Boost's frames beneath it
    // were made while the fiber was: only the body's frames live on the
    // worker's fake stack, which goes at the last switch out, once none of
    // them is left.
    fiber->worker = ctx::fiber(std::allocator_arg, RecordingStack{{}, fiber},
                               [this, fiber](ctx::fiber&& back) {
                                   finishSwitch(nullptr, &fiber->backBottom, &fiber->backSize);
                                   fiber->back = std::move(back);
                                   try {
                                       if (body_) body_();
                                   } catch (const ctx::detail::forced_unwind&) {
                                       // Abandoned, and the body is unwound,
                                       // its destructors' frames included.
                                       startSwitch(nullptr, fiber->backBottom, fiber->backSize);
                                       throw;
                                   } catch (...) {
                                       fiber->error = std::current_exception();
                                   }
                                   fiber->running = false;
                                   startSwitch(nullptr, fiber->backBottom, fiber->backSize);
                                   return std::move(fiber->back);
                               });
    resumeTimer_.start();
}

bool CooperativeThread::IsRunning() const { return fiber_ && fiber_->running; }

void CooperativeThread::Abandon() {
    resumeTimer_.stop();
    if (!fiber_ || fiber_.get() == current) return;
    if (!fiber_->worker) {
        fiber_.reset();
        return;
    }
    void* fakeStack = nullptr;
    startSwitch(&fakeStack, fiber_->workerBottom, fiber_->workerSize);
    const TsanFibers tsan = tsanToWorker(*fiber_);
    fiber_.reset();  // a suspended worker's stack unwinds here
    tsanWorkerGone(tsan);
    finishSwitch(fakeStack, nullptr, nullptr);
}

void CooperativeThread::resume() {
    Fiber* fiber = fiber_.get();
    if (fiber == nullptr || !fiber->running || !fiber->worker) return;
    Fiber* previous = current;
    current = fiber;
    fiber->loopLevel = QThread::currentThread()->loopLevel();
    fiber->sliceStart = std::chrono::steady_clock::now();
    detail::yieldCountdown = kCallsPerClockRead;
    void* fakeStack = nullptr;
    startSwitch(&fakeStack, fiber->workerBottom, fiber->workerSize);
    const TsanFibers tsan = tsanToWorker(*fiber);
    fiber->worker = std::move(fiber->worker).resume();
    if (!fiber->running) tsanWorkerGone(tsan);
    finishSwitch(fakeStack, nullptr, nullptr);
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
