// The window's own events: placement, close, activation, drops, about box.
#include "platform/BinaryStream.h"
#include "platform/FrameworkError.h"
#include "support/TempDir.h"
#include "support/WindowTest.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QScreen>
#include <QUrl>

namespace {

// A worker body that runs, yielding, until released: a task under way.
struct HeldWorker {
    // The worker's loop polls this flag; the test sets it from the main thread once its checks are
    // done, so the worker ends and the next case starts with no task under way.
    bool released = false;
    // The body captures this, so the HeldWorker must outlive the thread running it; each loop pass
    // below waits for the worker to stop before its HeldWorker leaves scope.
    std::function<void()> Body() {
        return [this] {
            while (!released) platform::Yield();
        };
    }
};

// Writes four bytes to a file named name inside dir and returns the full path; a failed open is
// recorded as a test failure, but the path is still returned, so later checks fail instead of
// crashing.
QString makeFile(const TempDir& dir, const QString& name) {
    QFile file(dir.Path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
    return file.fileName();
}

// Builds drag data with one local-file URL per path, kept in order, because the drop tests check
// that the first accepted file wins.
std::unique_ptr<QMimeData> filesData(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// Qt delivers a drop only to the widget that accepted the drag's entry.
void dropOn(QWidget& target, const QMimeData& data) {
    // Entry and drop go to the same point; whether entry was accepted is not checked here, so
    // callers verify the outcome through its effects.
    QDragEnterEvent enter(QPoint(150, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    QDropEvent drop(QPointF(150, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
}

}  // namespace

// The cases pin the top as the screen's third minus the window's third, each taken in double and
// then truncated: with 1024 and 472 that gives 183, whereas (1024 - 472) / 3 in integers would
// give 184.
TEST(WindowPlacement, CentresHorizontallyAndPutsTheTopAtAThirdOfTheFreeHeight) {
    struct Case {
        int screenWidth, screenHeight, windowWidth, windowHeight;
        QPoint expected;
    };
    const Case cases[] = {
        // 341.33 - 157.33 is 183.99999999999997 in double precision, and the
        // fraction is dropped.
        {1280, 1024, 304, 472, {488, 183}},
        {1920, 1080, 304, 472, {808, 202}},  // 360 - 157.33 = 202.67, fraction dropped
        {800, 600, 304, 472, {248, 42}},     // 200 - 157.33 = 42.67
        {1281, 1000, 304, 472, {488, 175}},  // 640.5 - 152; 333.33 - 157.33 just below 176
        {1280, 900, 304, 471, {488, 143}},   // 300 - 157 = 143 exactly
        {200, 300, 304, 472, {-52, -57}},    // a screen smaller than the window: toward zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenWidth);
        EXPECT_EQ(WindowPlacement(c.screenWidth, c.screenHeight, c.windowWidth, c.windowHeight), c.expected);
    }
}

using Window1Events = WindowTest;

// The expected point is built from the primary screen's width and height alone, with a 304 by 472
// window, so the screen's own origin plays no part in the comparison.
TEST_F(Window1Events, OpenPlacesTheWindowOnTheMainScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(w().geometry().topLeft(), WindowPlacement(screen.width(), screen.height(), 304, 472));
}

// The bevel takes the palette's dark colour at top-left and light at bottom-right, and the
// accepted types come back as a list with a semicolon after each entry.
TEST_F(Window1Events, OpenGivesTheInformationPanelTheBevelColoursAndAcceptsSoundFileDrops) {
    EXPECT_EQ(w().Rectangle1.TopLeftColor, w().palette().color(QPalette::Dark));
    EXPECT_EQ(w().Rectangle1.BottomRightColor, w().palette().color(QPalette::Light));
    EXPECT_EQ(w().AcceptedFileTypes(), "audio/aiff;audio/wav;");
    EXPECT_TRUE(w().acceptDrops());
}

// A close is refused only when the last character of one of the three button captions is '%'; a
// caption with no percent, a trailing space or an empty caption does not refuse it.
TEST_F(Window1Events, CloseIsRefusedWhileABusyCaptionEndsInPercent) {
    struct Case {
        const char* open;
        const char* preview;
        const char* save;
        bool refused;
    };
    const Case cases[] = {
        {"OPEN WAVE/AIFF FILE...", "PREVIEW", "SAVE FILE...", false},
        {"OPENING...", "PREVIEW", "SAVE FILE...", false},  // a load before its first progress point
        {"OPENING... 12%", "PREVIEW", "SAVE FILE...", true},
        {"OPEN WAVE/AIFF FILE...", "0%", "SAVE FILE...", true},
        {"OPEN WAVE/AIFF FILE...", "PREVIEW", "100%", true},
        {"OPENING... 5% ", "PREVIEW", "SAVE FILE...", false},  // only the last character counts
        {"", "", "", false},
        {"%", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " | " + c.preview + " | " + c.save);
        w().Button_Open().SetText(c.open);
        w().Button_Preview().SetText(c.preview);
        w().Button_Save().SetText(c.save);
        EXPECT_EQ(w().Event_CancelClose(false), c.refused);
    }
}

// Replacing QuitApplication records exit codes instead of ending the test process; the refused
// close must leave the window shown and never call it.
TEST_F(Window1Events, RefusedCloseKeepsTheWindowAndAcceptedCloseClosesTheSourceStreamAndQuitsWithZero) {
    QList<int> exitCodes;
    w().QuitApplication = [&](int code) { exitCodes << code; };

    w().Button_Save().SetText("37%");
    EXPECT_FALSE(w().close());
    EXPECT_TRUE(w().isVisible());
    EXPECT_TRUE(exitCodes.isEmpty());

    TempDir dir;
    // A real open stream gives the accepted close something to close; afterwards openfile must be
    // empty and exactly one exit code, 0, recorded.
    Module1.openfile = platform::BinaryStream::Open(*platform::FileRef::FromQString(makeFile(dir, "source.wav")));
    w().Button_Save().SetText("SAVE FILE...");
    EXPECT_TRUE(w().close());
    EXPECT_FALSE(Module1.openfile);
    EXPECT_EQ(exitCodes, QList<int>{0});
}

// The stream is already closed before Event_Close runs, so closing twice must not stop the reset
// of openfile or the quit with 0.
TEST_F(Window1Events, CloseAfterTheLoaderClosedTheStreamStillQuits) {
    QList<int> exitCodes;
    w().QuitApplication = [&](int code) { exitCodes << code; };
    TempDir dir;
    Module1.openfile = platform::BinaryStream::Open(*platform::FileRef::FromQString(makeFile(dir, "source.wav")));
    Module1.openfile->Close();
    w().Event_Close();
    EXPECT_FALSE(Module1.openfile);
    EXPECT_EQ(exitCodes, QList<int>{0});
}

TEST_F(Window1Events, ActivationClearsTheFocusSoThatTheFieldIsLeft) {
    int lost = 0;
    w().EditField1().LostFocus = [&] { ++lost; };
    w().EditField1().setEnabled(true);
    w().EditField1().setFocus();
    ASSERT_TRUE(w().EditField1().hasFocus());

    // Switching to another window does not take the focus from the field...
    QWidget other;
    other.show();
    other.activateWindow();
    // The other window must be active first, so that activating w afterwards is a real change of
    // active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(lost, 0);

    // ...coming back clears it, and the field is left once.
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    // Lets the focus clearing triggered by activation run before focus and the LostFocus count are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(lost, 1);
}

// Each case resets Module1.f and installs a counting body, so no real load runs; LOUD.WAV shows
// that the extension match ignores case, and both aif and aiff are taken.
TEST_F(Window1Events, DropOpensTheFirstFileOfAcceptedTypeOnly) {
    struct Case {
        QStringList names;
        QString opened;  // empty: nothing opened
    };
    const Case cases[] = {
        {{"one.wav", "two.aif", "three.wav"}, "one.wav"},
        {{"notes.txt", "two.aiff"}, "two.aiff"},
        {{"LOUD.WAV"}, "LOUD.WAV"},
        {{"notes.txt"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.join(", ").toStdString());
        Module1.f.reset();
        int started = 0;
        w().Thread_Open.SetBody([&] { ++started; });
        TempDir dir;
        QStringList paths;
        for (const QString& name : c.names) paths << makeFile(dir, name);
        auto data = filesData(paths);

        QDragEnterEvent enter(QPoint(150, 200), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w(), &enter);
        EXPECT_EQ(enter.isAccepted(), !c.opened.isEmpty());
        QDropEvent drop(QPointF(150, 200), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w(), &drop);
        // Waiting until the open thread stops makes started final and leaves the thread idle for
        // the next case.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w().Thread_Open.IsRunning(); }));

        if (c.opened.isEmpty()) {
            EXPECT_FALSE(Module1.f);
            EXPECT_EQ(started, 0);
        } else {
            ASSERT_TRUE(Module1.f);
            EXPECT_EQ(Module1.f->Name(), c.opened);
            EXPECT_EQ(started, 1);
        }
    }
}

TEST_F(Window1Events, DropIsIgnoredWhileAnyWorkerRuns) {
    TempDir dir;
    const QString previous = makeFile(dir, "previous.wav");
    auto data = filesData({makeFile(dir, "dropped.wav")});
    // The same drop is tried while each of the three threads in turn is held busy.
    for (platform::CooperativeThread* busy : {&w().Thread_Open, &w().Thread_Preview, &w().Thread_Save}) {
        SCOPED_TRACE(busy->objectName().toStdString());
        Module1.f = platform::FileRef::FromQString(previous);
        HeldWorker worker;
        int opened = 0;
        busy->SetBody(worker.Body());
        // When the busy thread is not the open thread, open gets a counting body so that any
        // started load would show; otherwise the held worker is the open body itself.
        if (busy != &w().Thread_Open) w().Thread_Open.SetBody([&] { ++opened; });
        busy->Run();
        // One event-loop turn lets the worker start and reach its yield before the drop arrives.
        QTest::qWait(1);  // the worker is now under way, suspended at a yield
        ASSERT_TRUE(busy->IsRunning());

        dropOn(w(), *data);

        // The previous file is kept and no message appears, so the drop is ignored silently rather
        // than reported.
        EXPECT_EQ(Module1.f->Name(), "previous.wav");
        EXPECT_EQ(opened, 0);
        EXPECT_TRUE(dialogs->Messages.isEmpty());
        // Releasing and waiting lets the thread go idle before the next pass and before worker
        // goes out of scope.
        worker.released = true;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !busy->IsRunning(); }));
    }
}

TEST_F(Window1Events, DropClearsTheFocusBeforeTheLoadStarts) {
    int lost = 0;
    bool focusClearedAtStart = false;
    w().EditField2().LostFocus = [&] { ++lost; };
    w().EditField2().setEnabled(true);
    w().EditField2().setFocus();
    // The body runs when the load starts and records whether the focus was already gone and
    // LostFocus had fired exactly once.
    w().Thread_Open.SetBody([&] { focusClearedAtStart = QApplication::focusWidget() == nullptr && lost == 1; });
    TempDir dir;
    dropOn(w(), *filesData({makeFile(dir, "a.wav")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w().Thread_Open.IsRunning(); }));
    EXPECT_TRUE(focusClearedAtStart);
}

// Another window is made active first, so an active w at the end can only come from the drag
// entry.
TEST_F(Window1Events, DraggingOverTheWindowBringsItToTheFront) {
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    TempDir dir;
    auto data = filesData({makeFile(dir, "a.wav")});
    QDragEnterEvent enter(QPoint(150, 200), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w(), &enter);
    EXPECT_TRUE(enter.isAccepted());  // the drag is not refused
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w()));
}

// The first click lands at the picture's centre; the second press is inside but the release is far
// outside, and both must show the box, so showing it cannot depend on where the button is
// released.
TEST_F(Window1Events, ClickOnThePictureShowsTheAboutBoxEvenWhenReleasedOutsideIt) {
    QTest::mouseClick(&w().Picture_BroltSampler, Qt::LeftButton);
    QTest::mousePress(&w().Picture_BroltSampler, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(&w().Picture_BroltSampler, Qt::LeftButton, Qt::NoModifier, QPoint(-30, -200));
    ASSERT_EQ(dialogs->Messages.size(), 2);
    EXPECT_EQ(dialogs->Messages[0], Window1::AboutText());
    EXPECT_EQ(dialogs->Messages[1], Window1::AboutText());
    // Only the opening line of the about text is pinned; the rest may change without breaking this
    // test.
    EXPECT_TRUE(Window1::AboutText().startsWith("VEMTRIX v2.3\n"));
}

TEST_F(Window1Events, DisabledPictureShowsNoAboutBox) {
    w().Picture_BroltSampler.SetEnabled(false);
    QTest::mouseClick(&w().Picture_BroltSampler, Qt::LeftButton);
    EXPECT_TRUE(dialogs->Messages.isEmpty());
}

// The message handler throws, and the error must reach the installed report exactly once while the
// window stays open; the report is reset before the assertions, so a failure cannot leave it
// capturing a dead local.
TEST_F(Window1Events, AnErrorInAHandlerGoesToTheErrorReportNotIntoQt) {
    QList<std::exception_ptr> reported;
    platform::SetErrorReport([&](std::exception_ptr error) { reported << error; });
    dialogs->OnMessage = [](const QString&) {
        throw platform::FrameworkError(platform::error_number::kNilObject, "no box today");
    };
    QTest::mouseClick(&w().Picture_BroltSampler, Qt::LeftButton);
    platform::SetErrorReport(nullptr);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_THROW(std::rethrow_exception(reported[0]), platform::FrameworkError);
    EXPECT_TRUE(w().isVisible());
}

TEST_F(Window1Events, AFileDroppedOnAFieldIsDroppedOnTheWindowNotTypedIntoTheField) {
    w().EditField1().setEnabled(true);
    // The field text stays unchanged only if the path offered as text is never inserted.
    w().EditField1().SetText("150%");
    int started = 0;
    w().Thread_Open.SetBody([&] { ++started; });
    TempDir dir;
    auto data = filesData({makeFile(dir, "dropped.wav")});
    data->setText(dir.Path("dropped.wav"));  // file managers offer the path as text too
    // The drop goes to the field, yet Module1.f must become the dropped file, so the field hands
    // file drops on to the window's load.
    dropOn(w().EditField1(), *data);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w().Thread_Open.IsRunning(); }));
    EXPECT_EQ(w().EditField1().text(), "150%");
    ASSERT_TRUE(Module1.f);
    EXPECT_EQ(Module1.f->Name(), "dropped.wav");
    EXPECT_EQ(started, 1);
}
