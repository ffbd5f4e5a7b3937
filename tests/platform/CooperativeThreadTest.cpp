/*
 * Tests a worker body that runs cooperatively on the Qt event loop. Run only schedules the body,
 * which starts later when the loop dispatches it. Inside the body, platform::Yield hands control
 * back so the loop's timers keep firing. An error leaving the body goes to the handler installed
 * with SetErrorReport, and Abandon unwinds a suspended body's stack. The helper runUntilStopped
 * pumps events until IsRunning turns false, and under ThreadSanitizer the last test checks which
 * fiber each piece of code runs on.
 */
#include "platform/CooperativeThread.h"
#include "platform/FrameworkError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
// GCC marks a ThreadSanitizer build with __SANITIZE_THREAD__, while Clang reports it through
// __has_feature, so both checks set the same flag.
#define VEMTRIX_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VEMTRIX_TEST_TSAN 1
#endif
#endif
#if defined(VEMTRIX_TEST_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

using platform::CooperativeThread;

namespace {

// The worker only advances while the loop dispatches events, so this pumps in slices of at most 5
// ms. On timeout it returns quietly and leaves the caller's IsRunning checks to fail.
void runUntilStopped(CooperativeThread& thread, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (thread.IsRunning() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Collects, for its lifetime, the message of each error a worker reports: FrameworkError::Message
// for framework errors, what() for any other std::exception.
struct ReportCapture {
    ReportCapture() {
        platform::SetErrorReport([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const platform::FrameworkError& error) {
                messages << error.Message();
            } catch (const std::exception& other) {
                messages << other.what();
            }
        });
    }
    // Clears the handler so a later report cannot write into this object once it is destroyed.
    ~ReportCapture() { platform::SetErrorReport(nullptr); }
    QStringList messages;
};

}  // namespace

TEST(CooperativeThread, RunsItsBodyLaterAndIsRunningUntilItEnds) {
    CooperativeThread thread;
    bool ran = false;
    thread.SetBody([&] { ran = true; });
    thread.Run();
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(ran) << "the body starts from the event loop, not inside Run()";
    runUntilStopped(thread);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(CooperativeThread, ManyYieldsLetTheEventLoopTimerKeepFiring) {
    CooperativeThread thread;
    QTimer ticker;
    int ticks = 0;
    int ticksWhileWorking = 0;
    bool working = false;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        if (working) ++ticksWhileWorking;
    });
    ticker.start(10);

    long long yields = 0;
    // Volatile, so the busy loop's work is kept and each iteration really runs between yields.
    volatile double sink = 0;
    thread.SetBody([&] {
        working = true;
        QElapsedTimer clock;
        clock.start();
        // 20 million yields, and at least 150 ms of work so the timer must fire.
        while (yields < 20'000'000 || clock.elapsed() < 150) {
            sink = sink + 1.0;
            platform::Yield();
            ++yields;
        }
        working = false;
    });
    thread.Run();
    runUntilStopped(thread);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_GE(yields, 20'000'000);
    // Ticks are counted only while `working` is true, so each one must have been dispatched from a
    // yield inside the body.
    EXPECT_GE(ticksWhileWorking, 5) << "the event loop must keep its timers running during the work";
}

TEST(CooperativeThread, ModalBoxInsideAWorkerDoesNotSwitchAwayFromItsOwnLoop) {
    CooperativeThread thread;
    bool boxClosed = false;
    int yieldsInNestedHandler = 0;
    QTimer nestedTicker;
    QObject::connect(&nestedTicker, &QTimer::timeout, [&] {
        // Handlers running in the worker's modal loop may call routines that
        // yield; they must simply go on.
        for (int i = 0; i < 100000; ++i) platform::Yield();
        ++yieldsInNestedHandler;
    });
    thread.SetBody([&] {
        QMessageBox box;
        box.setText("modal inside a worker");
        // Passing the box as the context object means the timer is dropped if the box is already
        // gone. Accepting after 80 ms ends exec(), so the body can finish.
        QTimer::singleShot(80, &box, [&box] { box.accept(); });
        nestedTicker.start(5);
        // exec() runs a nested modal loop inside the worker, and the nested ticker's handler
        // yields 100000 times from within it.
        box.exec();
        nestedTicker.stop();
        boxClosed = true;
    });
    thread.Run();
    runUntilStopped(thread);
    EXPECT_TRUE(boxClosed);
    EXPECT_GT(yieldsInNestedHandler, 0);
}

TEST(CooperativeThread, AnErrorLeavingAWorkerReachesTheReport) {
    ReportCapture capture;
    CooperativeThread thread;
    thread.SetBody([] { throw platform::FrameworkError(2, "disk gone", "Module1.Test%%"); });
    thread.Run();
    runUntilStopped(thread);
    EXPECT_FALSE(thread.IsRunning());
    // Exactly one report is expected, which shows the error is reported once, with only its
    // message text.
    ASSERT_EQ(capture.messages.size(), 1);
    EXPECT_EQ(capture.messages[0], "disk gone");
}

TEST(CooperativeThread, AbandoningASuspendedWorkerUnwindsItsStack) {
    struct Flag {
        bool* set;
        ~Flag() { *set = true; }
    };
    bool destroyed = false;
    bool finished = false;
    {
        CooperativeThread thread;
        thread.SetBody([&] {
            Flag flag{&destroyed};
            try {
                // Never ends by itself, so only Abandon can take the body off this loop.
                for (;;) platform::Yield();
            } catch (...) {
                throw;  // a worker's catch-all must let the unwinding pass
            }
            finished = true;
        });
        thread.Run();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_TRUE(thread.IsRunning());
        thread.Abandon();
        EXPECT_FALSE(thread.IsRunning());
    }
    EXPECT_TRUE(destroyed);
    // The unwinding passes the try block as an exception, so the line after it never runs.
    EXPECT_FALSE(finished);
}

TEST(CooperativeThread, RunWhileRunningIsIgnoredAndTheThreadCanRunAgainAfterwards) {
    CooperativeThread thread;
    int runs = 0;
    thread.SetBody([&] {
        ++runs;
        for (int i = 0; i < 1000; ++i) platform::Yield();
    });
    thread.Run();
    // Ignored, because the first Run has not ended yet; `runs` stays at 1.
    thread.Run();
    runUntilStopped(thread);
    EXPECT_EQ(runs, 1);
    // Once the body has ended, Run starts it afresh, and `runs` reaches 2.
    thread.Run();
    runUntilStopped(thread);
    EXPECT_EQ(runs, 2);
}

TEST(CooperativeThread, YieldOutsideAWorkerDoesNothing) {
    // With no worker running, each call must return without switching anywhere.
    for (int i = 0; i < 5000; ++i) platform::Yield();
    SUCCEED();
}

// Under ThreadSanitizer a worker runs as a fiber of its own, so a report on
// its code shows the worker's stack, not the event loop's; the event loop is
// itself again whenever the worker has yielded, ended or been abandoned, and
// an abandoned worker's destructors still run as the worker.
TEST(CooperativeThread, ThreadSanitizerFollowsEverySwitch) {
#if defined(VEMTRIX_TEST_TSAN)
    // The event loop's own fiber, taken before any worker exists, is the reference for every later
    // comparison.
    void* const loop = __tsan_get_current_fiber();
    void* onLoopMeanwhile = nullptr;
    void* firstSlice = nullptr;
    void* afterYielding = nullptr;
    bool loopRan = false;
    CooperativeThread ending;
    ending.SetBody([&] {
        firstSlice = __tsan_get_current_fiber();
        QTimer::singleShot(0, [&] {
            onLoopMeanwhile = __tsan_get_current_fiber();
            loopRan = true;
        });
        while (!loopRan) platform::YieldIfSliceUsed();
        afterYielding = __tsan_get_current_fiber();
    });
    ending.Run();
    runUntilStopped(ending);
    EXPECT_FALSE(ending.IsRunning());
    EXPECT_NE(firstSlice, nullptr);
    EXPECT_NE(firstSlice, loop);
    EXPECT_EQ(afterYielding, firstSlice);
    EXPECT_EQ(onLoopMeanwhile, loop);
    EXPECT_EQ(__tsan_get_current_fiber(), loop) << "after the worker ended";

    struct Record {
        void** where;
        // The destructor records the fiber it runs on, so `unwinding` shows where the abandoned
        // body's stack was unwound.
        ~Record() { *where = __tsan_get_current_fiber(); }
    };
    void* parked = nullptr;
    void* unwinding = nullptr;
    CooperativeThread abandoned;
    abandoned.SetBody([&] {
        Record record{&unwinding};
        parked = __tsan_get_current_fiber();
        for (;;) platform::YieldIfSliceUsed();
    });
    abandoned.Run();
    QElapsedTimer clock;
    clock.start();
    while (parked == nullptr && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_NE(parked, nullptr);
    EXPECT_EQ(__tsan_get_current_fiber(), loop) << "while the worker is suspended";
    abandoned.Abandon();
    EXPECT_NE(parked, loop);
    EXPECT_EQ(unwinding, parked);
    EXPECT_EQ(__tsan_get_current_fiber(), loop) << "after the worker was abandoned";
#else
    GTEST_SKIP() << "only under ThreadSanitizer";
#endif
}
