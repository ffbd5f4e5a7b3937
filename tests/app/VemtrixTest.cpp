// The application object's report of errors that nothing else caught.
#include "app/Startup.h"
#include "app/Vemtrix.h"
#include "platform/CooperativeThread.h"
#include "platform/FrameworkError.h"
#include "support/ScriptedDialogs.h"

#include <QTest>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

// The first dot and everything before it are dropped, then the text is cut at the first percent.
// In "Window1.Window1.Button_Open_Action%%o<...>" only the first "Window1." goes, giving
// "Window1.Button_Open_Action". An entry with no dot keeps its start, an entry with no percent
// keeps its end, and either can leave an empty name.
TEST(ErrorReport, NamesTheRoutineAfterTheFirstDotAndBeforeTheFirstPercent) {
    struct Case {
        const char* entry;
        const char* name;
    };
    const Case cases[] = {
        {"Module1.SoundFile_Read%b%", "SoundFile_Read"},
        {"Window1.Window1.Button_Open_Action%%o<Window1.Window1>", "Window1.Button_Open_Action"},
        {"Sound_Process%b%i4", "Sound_Process"},   // no dot: nothing dropped
        {"Module1.Sound_Play", "Sound_Play"},      // no percent: the rest
        {"NoDotNoPercent", "NoDotNoPercent"},
        {"Module1.%b%", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(Vemtrix::RoutineName(c.entry), c.name);
    }
}

// Only the first stack entry names the routine. An empty stack gives empty brackets, and an empty
// message still keeps the colon and its space.
TEST(ErrorReport, TextIsNameNumberAndMessage) {
    struct Case {
        int number;
        const char* message;
        QStringList stack;
        const char* text;
    };
    const Case cases[] = {
        {2, "Cannot read file", {"Module1.SoundFile_Read%b%", "Window1.Window1.Thread_Open_Run%%o<Window1.Window1>"},
         "Error: [SoundFile_Read] 2: Cannot read file"},
        {-10000, "Not initialised", {"Module1.Sound_Play%%"}, "Error: [Sound_Play] -10000: Not initialised"},
        {3, "", {"Module1.Sound_Process%b%"}, "Error: [Sound_Process] 3: "},
        {4, "Out of memory", {}, "Error: [] 4: Out of memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Vemtrix::ErrorReportText(c.number, c.message, c.stack), c.text);
    }
}

// A FrameworkError keeps its own number and message. bad_alloc becomes 4 "Out of memory", another
// std::exception becomes 2 with its what() text, and any other thrown value becomes 2 "Unknown
// error". Each one is reported as handled.
TEST(ErrorReport, AnyErrorIsShownInAMessageBoxAndHandled) {
    auto dialogs = ScriptedDialogs::Install();
    Vemtrix app;
    struct Case {
        std::exception_ptr error;
        const char* text;
    };
    const Case cases[] = {
        {std::make_exception_ptr(platform::FrameworkError(2, "Disk gone", "Module1.SoundFile_Write%b%")),
         "Error: [SoundFile_Write] 2: Disk gone"},
        {std::make_exception_ptr(std::bad_alloc()), "Error: [] 4: Out of memory"},
        {std::make_exception_ptr(std::runtime_error("odd")), "Error: [] 2: odd"},
        {std::make_exception_ptr(42), "Error: [] 2: Unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case, so that exactly one message per error is checked.
        dialogs->Messages.clear();
        EXPECT_TRUE(app.Event_UnhandledException(c.error));
        EXPECT_EQ(dialogs->Messages, QStringList{c.text});
    }
}

TEST(ErrorReport, AnErrorLeavingAWorkerIsReportedAndTheProgramGoesOn) {
    auto dialogs = ScriptedDialogs::Install();
    NewAppInstance();
    platform::CooperativeThread worker;
    worker.SetBody([] {
        platform::Yield();
        throw platform::FrameworkError(3, "Index out of bounds", "Module1.Sound_Process%b%");
    });
    worker.Run();
    // qWaitFor keeps the event loop turning while it waits for the worker to finish with the
    // thrown error.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !worker.IsRunning(); }));
    EXPECT_EQ(dialogs->Messages, QStringList{"Error: [Sound_Process] 3: Index out of bounds"});

    // The same worker runs again afterwards.
    bool ranAgain = false;
    // Giving the same worker a new body and running it shows that the error left it able to run
    // again.
    worker.SetBody([&] { ranAgain = true; });
    worker.Run();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !worker.IsRunning(); }));
    EXPECT_TRUE(ranAgain);
    // Clears the report that this test's application installed, so that later tests do not report
    // through it.
    platform::SetErrorReport(nullptr);
}
