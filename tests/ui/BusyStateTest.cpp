// The run of a worker thread's body: an error that leaves it is reported
// after the window has been put back, named after the thread's Run event
// unless a routine inside already named it.
#include "app/Vemtrix.h"
#include "platform/CooperativeThread.h"
#include "platform/FrameworkError.h"
#include "shared/Module1.h"
#include "shared/RoutineNames.h"
#include "support/ScriptedDialogs.h"
#include "ui/BusyState.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <new>

// Each case raises an error in the worker's body and checks that the recovery runs once, before
// any message box appears, that the only message names the thread's Run routine unless the error
// carries its own routine, and that the cancel flag is cleared.
TEST(RunWorker, AnErrorIsReportedAfterTheRecoveryNamedAfterTheThreadUnlessARoutineNamedIt) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        // The exact text of every message box of the case, joined by newlines.
        QString report;
    };
    const Case cases[] = {
        {"memory runs out in the thread itself", [] { throw std::bad_alloc(); },
         "Error: [Window1.Thread_Open_Run] 4: Out of memory"},
        {"a nil object in the thread itself",
         [] { throw platform::FrameworkError(platform::error_number::kNilObject, "Nil object"); },
         "Error: [Window1.Thread_Open_Run] 1: Nil object"},
        {"an error of a routine the thread called",
         [] { throw platform::FrameworkError(2, "Cannot read file", ModuleRoutine("SoundFile_Read", "b")); },
         "Error: [SoundFile_Read] 2: Cannot read file"},
    };
    InstalledScriptedDialogs dialogs;
    Vemtrix application;
    // Unhandled errors reach this local application, which shows them through the scripted message
    // boxes.
    platform::SetErrorReport([&](std::exception_ptr error) { application.Event_UnhandledException(error); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count and the joined text cover only this case.
        dialogs->Messages.clear();
        int recoveries = 0;
        // Stays at -1 if the recovery never runs.
        qsizetype messagesAtRecovery = -1;
        platform::CooperativeThread worker;
        worker.SetBody([&] {
            ui::RunWorker(
                WindowRoutine("Thread_Open_Run"),
                [&] {
                    // Set before the error, so the final check shows that the error's path clears
                    // it.
                    Module1.canceltask = true;  // a cancel the body never met
                    c.raise();
                },
                [&] {
                    ++recoveries;
                    messagesAtRecovery = dialogs->Messages.size();
                });
        });
        worker.Run();
        // Waits, handling events meanwhile, until the thread has finished.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.IsRunning(); }));
        EXPECT_EQ(recoveries, 1);
        EXPECT_EQ(messagesAtRecovery, 0) << "the window is put back before the report";
        EXPECT_EQ(dialogs->Messages.join('\n').toStdString(), c.report.toStdString());
        EXPECT_FALSE(Module1.canceltask);
    }
    // Unset, because the application the report calls is destroyed when the test ends.
    platform::SetErrorReport(nullptr);
}
