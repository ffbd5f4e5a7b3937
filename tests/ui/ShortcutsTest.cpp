// The Command-key shortcuts, typed on the real window (Ctrl is the Command
// key here).
#include "ui/CommandsFixture.h"

#include <QKeyEvent>

class Shortcuts : public CommandsTest {
protected:
    // A key typed with the Command key, on the window itself (no field has
    // the focus) or on the widget given.
    void Command(char key, Qt::KeyboardModifiers more = Qt::NoModifier, QWidget* target = nullptr) {
        QTest::keyClick(target ? target : &w(), key, Qt::ControlModifier | more);
    }

    // Whether the window consumed a key event sent to it.
    bool Consumed(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
        // Qt constructs events already accepted, so the flag is cleared first; otherwise this
        // would report true whatever the window did. sendEvent delivers synchronously, so the flag
        // read back is the window's own verdict.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        press.setAccepted(false);
        QApplication::sendEvent(&w(), &press);
        return press.isAccepted();
    }
};

// With no file loaded, each key is checked against every effect some command could have: the
// option, the Loop caption and mode, the time factor field, a running task, a save dialog and an
// open dialog. A shortcut that got through despite its disabled control would show in at least one
// of them.
TEST_F(Shortcuts, EveryShortcutWhoseControlIsDisabledDoesNothing) {
    // No file loaded: only Open and the picture are enabled.
    w().SetSoundcard(true);
    for (char key : {'r', 'c', '4', '5', '6', 'l', 't', 'o', 'p', 's'}) {
        // Names the key in any failure inside this turn of the loop.
        SCOPED_TRACE(std::string(1, key));
        Command(key);
        EXPECT_TRUE(w().Option_Revised().Value());
        EXPECT_EQ(w().Button_Loop().Text(), "LOOP OFF");
        EXPECT_FALSE(Module1.loopmode);
        EXPECT_EQ(w().EditField1().Text(), "");
        EXPECT_FALSE(driver->Busy());
        EXPECT_TRUE(dialogs->ProposedNames.isEmpty());
        EXPECT_TRUE(dialogs->OpenRequests.isEmpty());
    }
    // A field that cannot take the focus does not get it.
    Command('1');
    // The time factor field is disabled with no file, so Command-1 leaves nothing focused and
    // raises no message.
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(dialogs->Messages.isEmpty());
}

TEST_F(Shortcuts, EOpensASoundFileAsTheOpenButtonDoes) {
    // Only one answer is queued. The second open request below finds none, which the scripted
    // dialogs treat as a cancel.
    dialogs->OpenAnswers << platform::FileRef::FromQString(ShortWav());
    Command('e');
    EXPECT_EQ(dialogs->OpenRequests.size(), 1);
    // The load runs as a task, so the module is read only once the driver reports idle.
    ASSERT_TRUE(driver->WaitUntilIdle());
    EXPECT_EQ(Module1.filenumber, 1);
    EXPECT_EQ(w().EditField1().Text(), "100%");

    Command('e');  // cancelled dialog: nothing more
    EXPECT_EQ(dialogs->OpenRequests.size(), 2);
    EXPECT_FALSE(driver->Busy());
    EXPECT_EQ(Module1.filenumber, 1);
}

// LongWav keeps the load running long enough for the second E to arrive while it is still in
// progress.
TEST_F(Shortcuts, EDuringALoadCancelsIt) {
    dialogs->OpenAnswers << platform::FileRef::FromQString(LongWav());
    Command('e');
    ASSERT_TRUE(w().Thread_Open.IsRunning());
    Command('e');
    // The second E sets the cancel flag instead of asking for another file. Once idle, no sound is
    // loaded, the file count is back to 0 and the flag has been cleared again.
    EXPECT_TRUE(Module1.canceltask);
    EXPECT_EQ(dialogs->OpenRequests.size(), 1);
    ASSERT_TRUE(driver->WaitUntilIdle());
    EXPECT_FALSE(Module1.x);
    EXPECT_EQ(Module1.filenumber, 0);
    EXPECT_FALSE(Module1.canceltask);
}

// Runs twice: first with a preview running, then with a save running. In both, E neither cancels
// the task nor opens a dialog.
TEST_F(Shortcuts, EDuringAPreviewOrASaveDoesNothing) {
    LoadReady(Wav("medium.wav", 2.0));
    const qsizetype opens = dialogs->OpenRequests.size();
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "preview");
        if (save) {
            dialogs->SaveAnswers << platform::FileRef::FromQString(dir.Path("out.wav"));
            w().Button_Save_Action();
        } else {
            w().EditField3().SetText("+4");  // a cache miss: the sound is processed
            w().Button_Preview_Action();
        }
        Command('e');
        EXPECT_FALSE(Module1.canceltask);
        EXPECT_EQ(dialogs->OpenRequests.size(), opens);
        // y true after waiting shows that the task ran to its end and was not cancelled by the E.
        ASSERT_TRUE(driver->WaitUntilIdle());
        EXPECT_TRUE(Module1.y);
        EXPECT_EQ(Module1.filenumber, 2);
    }
    EXPECT_TRUE(QFile::exists(dir.Path("out.wav")));
}

TEST_F(Shortcuts, SDuringASaveCancelsItAndPDoesNothing) {
    w().SetSoundcard(true);
    LoadReady(Wav("medium.wav", 2.0));
    const QString out = dir.Path("cancelled.wav");
    dialogs->SaveAnswers << platform::FileRef::FromQString(out);
    Command('s');
    // The name comes from medium.wav and the settings LoadReady left in the fields: 150%, 1000 and
    // +5 with the REVISED option, hence medium-150%_1000_+5_R.wav.
    ASSERT_EQ(dialogs->ProposedNames, QStringList{"medium-150%_1000_+5_R.wav"});
    ASSERT_TRUE(w().Thread_Save.IsRunning());
    Command('p');  // Preview is disabled while the save runs
    EXPECT_FALSE(w().Thread_Preview.IsRunning());
    EXPECT_FALSE(Module1.canceltask);
    Command('s');
    EXPECT_TRUE(Module1.canceltask);
    EXPECT_EQ(dialogs->ProposedNames.size(), 1);  // no second dialog
    ASSERT_TRUE(driver->WaitUntilIdle());
    // A cancelled save leaves no file at the chosen path.
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(Module1.y);
    EXPECT_FALSE(Module1.canceltask);
}

TEST_F(Shortcuts, PPreviewsAndDuringThePreviewCancelsIt) {
    w().SetSoundcard(true);
    LoadReady(Wav("medium.wav", 2.0));
    Command('p');
    ASSERT_TRUE(w().Thread_Preview.IsRunning());
    Command('s');  // Save is disabled while the preview runs
    EXPECT_TRUE(dialogs->ProposedNames.isEmpty());
    Command('p');
    EXPECT_TRUE(Module1.canceltask);
    ASSERT_TRUE(driver->WaitUntilIdle());
    EXPECT_FALSE(Module1.y);
    // A cancelled preview leaves nothing in the cache, so the next P has to process the sound from
    // scratch.
    EXPECT_TRUE(CacheEmpty());

    Command('p');
    ASSERT_TRUE(driver->WaitUntilIdle());
    EXPECT_TRUE(Module1.y);
    // The transpose field shows +5, yet the value recorded for the preview is "5".
    EXPECT_EQ(Module1.previewtranspose, "5");
}

// No save answer is queued, so the dialog comes back cancelled. ff stays unset and no task starts.
TEST_F(Shortcuts, SCancelledInTheDialogLeavesNoDestination) {
    LoadReady(Wav("medium.wav", 2.0));
    Command('s');
    EXPECT_EQ(dialogs->ProposedNames.size(), 1);
    EXPECT_FALSE(Module1.ff);
    EXPECT_FALSE(driver->Busy());
}

// Shift added to the Command key: none of E, P, S or C acts, not even the option change C would
// make.
TEST_F(Shortcuts, ShiftWithALetterMatchesNoShortcut) {
    LoadReady(Wav("medium.wav", 2.0));
    const qsizetype opens = dialogs->OpenRequests.size();
    for (char key : {'e', 'p', 's', 'c'}) Command(key, Qt::ShiftModifier);
    EXPECT_EQ(dialogs->OpenRequests.size(), opens);
    EXPECT_TRUE(dialogs->ProposedNames.isEmpty());
    EXPECT_FALSE(driver->Busy());
    EXPECT_TRUE(w().Option_Revised().Value());
}

// Tab is taken by the window only while no field has the focus. Once a field has it, Event_KeyDown
// gives the key back to the field for the field to handle.
TEST_F(Shortcuts, WithoutTheCommandKeyOnlyTabIsConsumedAndOnlyWhileNoFieldHasTheFocus) {
    ASSERT_TRUE(driver->Open(ShortWav()));
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(Consumed(Qt::Key_Tab, Qt::NoModifier, "\t"));
    QTest::keyClick(&w(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);  // Tab does not wander into the fields
    EXPECT_FALSE(Consumed(Qt::Key_A, Qt::NoModifier, "a"));
    EXPECT_FALSE(Consumed(Qt::Key_Return, Qt::NoModifier, "\r"));

    w().EditField2().setFocus();
    EXPECT_FALSE(w().Event_KeyDown("\t"));  // the field's own filter decides
    EXPECT_FALSE(w().Event_KeyDown("a"));
}

TEST_F(Shortcuts, EveryKeyWithTheCommandKeyIsLeftUnconsumed) {
    ASSERT_TRUE(driver->Open(ShortWav()));
    struct Case {
        Qt::Key key;
        const char* text;
    };
    const Case cases[] = {{Qt::Key_Tab, "\t"}, {Qt::Key_1, "1"}, {Qt::Key_O, "\x0f"}, {Qt::Key_X, "\x18"},
                          {Qt::Key_R, "\x12"}};
    for (const Case& c : cases) {
        // Each key goes in with the Control modifier and the text given in its row, and the window
        // must leave the event unaccepted.
        EXPECT_FALSE(Consumed(c.key, Qt::ControlModifier, c.text)) << c.text;
    }
}

// The last case repeats 1, showing that the focus can move back from the third field to the first.
TEST_F(Shortcuts, DigitsOneToThreeGiveTheirFieldTheFocus) {
    ASSERT_TRUE(driver->Open(ShortWav()));
    const struct {
        char key;
        QWidget* field;
    } cases[] = {{'1', &w().EditField1()}, {'2', &w().EditField2()}, {'3', &w().EditField3()}, {'1', &w().EditField1()}};
    for (const auto& c : cases) {
        Command(c.key);
        EXPECT_EQ(QApplication::focusWidget(), c.field) << c.key;
    }
}

TEST_F(Shortcuts, ACommandTypedInAFieldBeingEditedActsOnTheWindowAfterTheFieldIsLeft) {
    LoadReady(Wav("medium.wav", 2.0));
    w().EditField1().setFocus();
    // The key is sent to the field itself. The field is left first, so the proposed name uses its
    // tidied text 150%, not what was being edited.
    Command('s', Qt::NoModifier, &w().EditField1());
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    // The name was made from the field as it shows once left.
    EXPECT_EQ(dialogs->ProposedNames, QStringList{"medium-150%_1000_+5_R.wav"});
    EXPECT_EQ(w().EditField1().Text(), "150%");
}

// These act through the reset buttons', the options' and the Loop button's
// own handlers, and show their full effect with those handlers in place.
TEST_F(Shortcuts, ResetsOptionsAndLoopActAsAClickOnTheirControl) {
    w().SetSoundcard(true);
    LoadReady(Wav("medium.wav", 2.0), "33.75%", "500", "+5");

    Command('c');
    EXPECT_TRUE(w().Option_Classic.Value());
    EXPECT_EQ(w().EditField1().Text(), "33%");  // CLASSIC drops the decimals
    Command('r');
    EXPECT_TRUE(w().Option_Revised().Value());

    w().EditField2().setFocus();
    Command('c');
    EXPECT_EQ(QApplication::focusWidget(), nullptr);  // choosing clears the focus

    // Command-4 puts the time factor back to 100% and darkens the TIME STRETCH lamp. Command-6
    // resets the transpose and darkens the PITCH SHIFT lamp. With both back at their defaults,
    // Save turns off.
    Command('4');
    EXPECT_EQ(w().EditField1().Text(), "100%");
    EXPECT_FALSE(w().Rectangle2.Enabled());
    Command('5');
    EXPECT_EQ(w().EditField2().Text(), "1000");
    Command('6');
    EXPECT_EQ(w().EditField3().Text(), "0");
    EXPECT_FALSE(w().Rectangle3.Enabled());
    EXPECT_FALSE(w().Button_Save().Enabled());
    EXPECT_EQ(QApplication::focusWidget(), nullptr);

    ASSERT_TRUE(w().Button_Loop().Enabled());
    // O toggles the loop: the first press turns it on, the second turns it off again, and each
    // time caption and mode change together.
    Command('o');
    EXPECT_EQ(w().Button_Loop().Text(), "LOOP ON");
    EXPECT_TRUE(Module1.loopmode);
    Command('o');
    EXPECT_EQ(w().Button_Loop().Text(), "LOOP OFF");
    EXPECT_FALSE(Module1.loopmode);
}
