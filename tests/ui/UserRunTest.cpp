// One run as a user makes it, on a real X display (Xvfb) with Qt's own file
// dialogs and message boxes, driven by keys and clicks. Elsewhere it is
// skipped (see support/XDisplay.h). It leaves build/window-saving.png, the
// window while a save shows its percentage.
#include "platform/Dialogs.h"
#include "shared/Module1.h"
#include "support/CommandDriver.h"
#include "support/SndfileReader.h"
#include "support/SoxFiles.h"
#include "support/TempDir.h"
#include "support/XDisplay.h"
#include "ui/Window1.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers Qt's modal dialogs as they come up: a file dialog gets a path typed
// into its name field and Return, a message box has its text noted and Return.
class DialogAnswerer : public QObject {
public:
    DialogAnswerer() {
        connect(&poll_, &QTimer::timeout, this, &DialogAnswerer::answer);
        poll_.start(20);
    }

    QStringList Paths;          // typed into the next file dialogs, in order
    QStringList ProposedNames;  // what each file dialog showed in its name field
    QStringList Messages;
    std::function<void()> onMessage;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || modal == answered_) return;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (name == nullptr || Paths.isEmpty()) return;
            answered_ = modal;
            ProposedNames << name->text();
            name->clear();
            // The name typed into the name field as a user types it, completer
            // and all; the folder chosen with it (typing one would only move
            // the dialog there); Return accepts.
            const QString path = Paths.takeFirst();
            QTest::keyClicks(name, QFileInfo(path).fileName());
            if (name->completer() && name->completer()->popup()) name->completer()->popup()->hide();
            dialog->selectFile(path);
            QTest::keyClick(name, Qt::Key_Return);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            answered_ = modal;
            Messages << box->text();
            if (onMessage) onMessage();
            QTest::keyClick(box, Qt::Key_Return);
        }
    }

    QTimer poll_;
    QPointer<QWidget> answered_;
};

}  // namespace

TEST(UserRunOnX, OpensAndSavesWithQtsDialogsAndShowsTheSavePercentage) {
    if (!OnXDisplay()) GTEST_SKIP() << kNeedsXDisplay;

    Module1_Reset();
    platform::InstallDialogs(nullptr);  // Qt's own dialogs
    TempDir dir;
    const QString source = dir.Path("voice.wav");
    ASSERT_TRUE(MakeWithSox(source, {"-b", "16"}, 44100, 2, 20.0));

    Window1 window;
    window.SetSoundcard(false);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ScriptedDialogs notInstalled;
    CommandDriver driver(window, notInstalled);  // only for its waiting
    DialogAnswerer answerer;

    // Open it, choose the settings, and open it again: the settings stay and
    // the window offers Save.
    answerer.Paths << source << source;
    QTest::mouseClick(&window.Button_Open(), Qt::LeftButton);
    ASSERT_TRUE(driver.WaitUntilIdle());
    ASSERT_TRUE(Module1.x);
    window.EditField1().SetText("150%");
    window.EditField3().SetText("+5");
    // (Clicks rather than Command keys: on X the Command key is read from
    // the server's keyboard, which simulated keys do not press.)
    QTest::mouseClick(&window.Button_Open(), Qt::LeftButton);
    ASSERT_TRUE(driver.WaitUntilIdle());
    ASSERT_TRUE(window.Button_Save().isEnabled());
    QTest::mouseClick(&window.Option_Classic, Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
    ASSERT_TRUE(window.Option_Classic.Value());

    // Save, watching the caption of Save.
    const QString out = dir.Path("voice-slow.wav");
    const QString shot = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../window-saving.png");
    QFile::remove(shot);
    QStringList captions;
    auto look = [&] {
        const QString caption = window.Button_Save().Text();
        if (!caption.endsWith('%')) return;
        if (captions.isEmpty() || captions.last() != caption) captions << caption;
        if (!QFile::exists(shot) && caption != "0%") window.grab().save(shot, "PNG");
    };
    answerer.onMessage = look;  // the box of a finished save shows while the task still runs
    answerer.Paths << out;
    QTest::mouseClick(&window.Button_Save(), Qt::LeftButton);
    while (window.Thread_Save.IsRunning()) {
        look();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    ASSERT_EQ(answerer.ProposedNames.size(), 3);
    EXPECT_EQ(answerer.ProposedNames[2], "voice-150%_1000_+5_C.wav");
    ASSERT_EQ(answerer.Messages.size(), 1);
    EXPECT_TRUE(answerer.Messages[0].startsWith("Done! Processed file saved to..."));
    EXPECT_EQ(captions.last(), "100%");
    EXPECT_TRUE(QFile::exists(shot));
    const SndfileContents saved = ReadWithSndfile(out);
    ASSERT_TRUE(saved.opened);
    EXPECT_EQ(saved.channels, 2);
    EXPECT_EQ(saved.Subtype(), SF_FORMAT_PCM_16);
    EXPECT_EQ(window.Button_Save().Text(), "SAVE FILE...");
}
