// The guard at a routine's entry: whatever an error was raised as, and on
// whichever thread, it leaves the innermost guarded routine as a framework
// error that names that routine; a routine that is already named stays so.
#include "platform/BackgroundThread.h"
#include "platform/ChunkedWork.h"
#include "platform/CooperativeThread.h"
#include "platform/FrameworkError.h"
#include "platform/RoutineGuard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

using platform::FrameworkError;
using platform::InRoutine;

namespace {

// Routine names used as they stand. Only kInner is expected to appear in the stacks checked below.
const QString kOuter = "Window1.Window1.Outer_Run%%o<Window1.Window1>";
const QString kInner = "Module1.Inner%%";

// The error that leaves `raise` run inside the inner routine, which runs
// inside the outer one.
FrameworkError Caught(const std::function<void()>& raise) {
    // Nesting kInner inside kOuter shows that the innermost guard is the one that names the error.
    try {
        InRoutine(kOuter, [&] { InRoutine(kInner, raise); });
    } catch (const FrameworkError& error) {
        return error;
    } catch (...) {
        ADD_FAILURE() << "not a framework error";
    }
    ADD_FAILURE() << "nothing raised";
    // A placeholder returned after a recorded failure, so the loop over cases can go on.
    return FrameworkError(0, "(none)");
}

}  // namespace

TEST(RoutineGuard, AnErrorLeavesTheInnermostRoutineNamedAfterIt) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        int number;
        QString message;
        QStringList stack;
    };
    // Each case lists the number, message and stack the error must carry once it leaves the
    // guards. A failed allocation becomes number 4, "Out of memory". Any other std exception keeps
    // its what() text under number 2. A thrown value of no known type becomes number 2, "Unknown
    // error".
    const Case cases[] = {
        {"a framework error raised without a routine",
         [] { throw FrameworkError(platform::error_number::kNilObject, "Nil object"); }, 1, "Nil object", {kInner}},
        {"a framework error that names its routine",
         [] { throw FrameworkError(2, "Cannot write file", "Module1.SoundFile_Write%%"); }, 2, "Cannot write file",
         {"Module1.SoundFile_Write%%"}},
        {"a failed allocation", [] { throw std::bad_alloc(); }, 4, "Out of memory", {kInner}},
        {"another std exception", [] { throw std::runtime_error("odd"); }, 2, "odd", {kInner}},
        {"an exception of no known kind", [] { throw 42; }, 2, "Unknown error", {kInner}},
        {"a failed allocation on a core of a chunked work",
         [] {
             struct NoLane {};
             // Chunk 5 fails on a worker thread, and the error reaches the caller through
             // WaitForAll. It is then named after kInner, exactly like an error raised on the
             // caller's thread.
             platform::RunChunked<NoLane>(
                 {.chunks = 8, .lanes = 2},
                 [](std::int64_t chunk, NoLane&) {
                     if (chunk == 5) throw std::bad_alloc();
                 },
                 [](platform::LanedWork<NoLane>& work) { work.WaitForAll(); });
         },
         4, "Out of memory", {kInner}},
        {"an index out of bounds on a background thread",
         [] {
             platform::Frontier frontier;
             platform::BackgroundThread thread([](const std::atomic<bool>&) {
                 throw FrameworkError(platform::error_number::kOutOfBounds, "Out of bounds");
             });
             // Raises the body's error here, on the waiting thread, where the guard can name it.
             thread.WaitFor(frontier, 1);
         },
         3, "Out of bounds", {kInner}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameworkError error = Caught(c.raise);
        EXPECT_EQ(error.Number(), c.number);
        EXPECT_EQ(error.Message(), c.message);
        EXPECT_EQ(error.Stack(), c.stack);
    }
}

TEST(RoutineGuard, AFrameworkErrorPassesThroughAsTheSameObject) {
    // The address caught from this first rethrow is compared below with the error leaving both
    // guards. The guards must pass on that same object, adding kInner to its stack rather than
    // raising a copy.
    const std::exception_ptr raised =
        std::make_exception_ptr(FrameworkError(platform::error_number::kNilObject, "Nil object"));
    const FrameworkError* original = nullptr;
    try {
        std::rethrow_exception(raised);
    } catch (const FrameworkError& error) {
        original = &error;
    }
    try {
        InRoutine(kOuter, [&] { InRoutine(kInner, [&] { std::rethrow_exception(raised); }); });
        ADD_FAILURE() << "nothing raised";
    } catch (const FrameworkError& error) {
        EXPECT_EQ(&error, original);
        EXPECT_EQ(error.Stack(), QStringList{kInner});
    }
}

TEST(RoutineGuard, ARoutineThatRaisesNothingGivesItsResult) {
    // InRoutine passes the lambda's result through, and a lambda returning void runs exactly once.
    EXPECT_EQ(InRoutine(kInner, [] { return 7; }), 7);
    int calls = 0;
    InRoutine(kInner, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

TEST(RoutineGuard, AbandoningAWorkerSuspendedInsideARoutineUnwindsIt) {
    bool destroyed = false;
    {
        struct Flag {
            bool* set;
            ~Flag() { *set = true; }
        };
        platform::CooperativeThread thread;
        thread.SetBody([&] {
            // The guard lets Abandon's unwinding pass through it, so Flag's destructor runs.
            InRoutine(kInner, [&] {
                Flag flag{&destroyed};
                for (;;) platform::Yield();
            });
        });
        thread.Run();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(thread.IsRunning());
        thread.Abandon();
        EXPECT_FALSE(thread.IsRunning());
    }
    EXPECT_TRUE(destroyed);
}
