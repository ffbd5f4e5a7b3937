// Start-up, the event loop and the release of everything at exit.
#include "app/Startup.h"
#include "shared/FileTypes1.h"
#include "shared/MainWindow.h"
#include "shared/Module1.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "ui/Window1.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// SetUp clears the module state and releases the file types, so that Startup is seen to build them
// afresh. It also installs scripted dialogs, whose Messages record what would have been shown.
class StartupRun : public ::testing::Test {
protected:
    void SetUp() override {
        Module1_Reset();
        FileTypes1::Release();
        dialogs = ScriptedDialogs::Install();
    }
    void TearDown() override {
        // ReleaseAtExit runs again here even where a test already called it. The error report is
        // cleared so that no later test reports through this window.
        ReleaseAtExit();
        platform::SetErrorReport(nullptr);
        // Back to the state the other tests of this program expect.
        FileTypes1::Initialize();
        Module1_Reset();
    }

    std::shared_ptr<ScriptedDialogs> dialogs;
};

// Unwound with the worker's stack when the worker is abandoned.
struct Sentinel {
    // Points at a flag in the test. The destructor raises it, which proves that the stack holding
    // the sentinel was unwound.
    bool* destroyed;
    ~Sentinel() { *destroyed = true; }
};

}  // namespace

TEST_F(StartupRun, StartupBuildsFileTypesTheErrorReportAndTheOpenedWindow) {
    Startup();
    EXPECT_TRUE(FileTypes1::AudioAiff());
    EXPECT_TRUE(FileTypes1::AudioWav());
    ASSERT_NE(Application(), nullptr);
    ASSERT_NE(DefaultWindow(), nullptr);
    EXPECT_TRUE(HasMainWindow());
    EXPECT_EQ(&MainWindow(), static_cast<MainWindowControls*>(DefaultWindow()));
    EXPECT_TRUE(DefaultWindow()->isVisible());
    EXPECT_EQ(DefaultWindow()->DefCycleLength, "1000");  // the Open event has run

    // The report that Startup installs names the routine from the entry: the text after the first
    // dot, up to the first percent.
    platform::ReportError(std::make_exception_ptr(
        platform::FrameworkError(2, "Cannot read file", "Module1.SoundFile_Read%b%")));
    EXPECT_EQ(dialogs->Messages, QStringList{"Error: [SoundFile_Read] 2: Cannot read file"});
}

TEST_F(StartupRun, ClosingTheWindowEndsTheLoopWithZeroAndExitReleasesTheState) {
    Startup();
    TempDir dir;
    Module1.f = platform::FileRef::FromQString(dir.Path("a.wav"));
    Module1.previewfile = "a.wav";
    // A zero-delay timer fires only once the loop runs, so the close lands inside RunEventLoop and
    // ends it.
    QTimer::singleShot(0, DefaultWindow(), [] { DefaultWindow()->close(); });
    EXPECT_EQ(RunEventLoop(), 0);

    // The file, preview name and duration set above must all be emptied by the release, not only
    // the window and the file types.
    ReleaseAtExit();
    EXPECT_EQ(DefaultWindow(), nullptr);
    EXPECT_FALSE(HasMainWindow());
    EXPECT_FALSE(FileTypes1::AudioAiff());
    EXPECT_FALSE(FileTypes1::AudioWav());
    EXPECT_FALSE(Module1.f);
    EXPECT_TRUE(Module1.previewfile.isEmpty());
    EXPECT_EQ(Module1.duration.Count(), 0u);
}

TEST_F(StartupRun, QuitWhileAWorkerRunsAbandonsItCleanly) {
    Startup();
    Window1& window = *DefaultWindow();
    bool unwound = false;
    bool started = false;
    // The body only ends by being abandoned. The sentinel shows whether that unwinds its stack.
    window.Thread_Preview.SetBody([&] {
        Sentinel sentinel{&unwound};
        started = true;
        for (;;) platform::Yield();  // a preview replaying the kept sound shows no percentage
    });
    window.Thread_Preview.Run();
    // The poll checks every millisecond and closes the window only once the body has begun. A
    // close any earlier would not test abandoning a running worker.
    QTimer::singleShot(0, &window, [&] {
        // Once the worker is under way, the user closes the window.
        QTimer* poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, &window, [&, poll] {
            if (!started) return;
            poll->stop();
            window.close();
        });
        poll->start(1);
    });
    EXPECT_EQ(RunEventLoop(), 0);
    // Closing the window neither stops nor unwinds the worker. Only ReleaseAtExit does, as the
    // next checks show.
    EXPECT_TRUE(window.Thread_Preview.IsRunning());
    EXPECT_FALSE(unwound);

    ReleaseAtExit();
    EXPECT_TRUE(unwound);
    EXPECT_FALSE(HasMainWindow());
}

TEST_F(StartupRun, CloseIsRefusedWhileASaveShowsItsProgress) {
    Startup();
    Window1& window = *DefaultWindow();
    // A percentage on the Save button counts as a save in progress and refuses the close. The idle
    // text lets the later close end the loop.
    window.Button_Save().SetText("41%");
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    window.Button_Save().SetText("SAVE FILE...");
    QTimer::singleShot(0, &window, [&] { window.close(); });
    EXPECT_EQ(RunEventLoop(), 0);
}
