// How Qt's events reach the parameter fields' hooks: keys with their codes
// before the field acts, focus in and out, text changes and mouse presses.
#include "support/OtherXClient.h"
#include "support/WindowTest.h"
#include "support/XDisplay.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>

namespace {

// Enables all three parameter fields before each test, so that keys, presses and focus reach them
// whatever state the window gives them at first.
class FieldEvents : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        for (ui::EditField* field : {&w().EditField1(), &w().EditField2(), &w().EditField3()}) field->setEnabled(true);
    }
};

// Turns each key text into the decimal code of its first character, or "-" for an empty text,
// joined by spaces: {"1", "a", ""} gives "49 97 -".
QString codes(const QStringList& keys) {
    QStringList out;
    for (const QString& key : keys) out << (key.isEmpty() ? QString("-") : QString::number(key.at(0).unicode()));
    return out.join(' ');
}

}  // namespace

TEST_F(FieldEvents, EveryKeyReachesTheFilterWithItsCodeAndAConsumedKeyDoesNothing) {
    ui::EditField& field = w().EditField1();
    QStringList seen;
    // Returning true consumes the key, so the field never acts on it.
    field.KeyDown = [&](const QString& key) {
        seen << key;
        return key == "a";  // the filter refuses "a"
    };
    field.setFocus();
    // Of "1a2" only the refused "a" stays out, which leaves "12".
    QTest::keyClicks(&field, "1a2");
    EXPECT_EQ(field.text(), "12");
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Backspace, Qt::Key_Delete,
                        Qt::Key_Escape, Qt::Key_Enter, Qt::Key_Return})
        QTest::keyClick(&field, key);
    // After the three typed characters come the arrows as 28 to 31 (left, right, up, down),
    // Backspace as 8, Delete as 127, Escape as 27, Enter as 3 and Return as 13.
    EXPECT_EQ(codes(seen), "49 97 50 28 29 30 31 8 127 27 3 13");
}

// The filter returns false for Tab here, so the key goes on to Qt's focus chain and moves to the
// next field.
TEST_F(FieldEvents, TabIsSeenByTheFilterAndThenMovesTheFocus) {
    QStringList seen;
    w().EditField1().KeyDown = [&](const QString& key) {
        seen << key;
        return false;
    };
    w().EditField1().setFocus();
    QTest::keyClick(&w().EditField1(), Qt::Key_Tab);
    EXPECT_EQ(codes(seen), "9");
    EXPECT_TRUE(w().EditField2().hasFocus());
}

TEST_F(FieldEvents, TabRefusedByTheFilterKeepsTheFocus) {
    // Consuming every key, Tab included, leaves the focus where it was, even on the last field.
    w().EditField3().KeyDown = [](const QString&) { return true; };
    w().EditField3().setFocus();
    QTest::keyClick(&w().EditField3(), Qt::Key_Tab);
    EXPECT_TRUE(w().EditField3().hasFocus());
}

// Only CommandKey hears Control chords: the filter sees none of them, and Ctrl+V with "99" on the
// clipboard leaves the text unchanged.
TEST_F(FieldEvents, KeysWithTheCommandKeyGoToTheShortcutsAndNeverIntoTheField) {
    ui::EditField& field = w().EditField2();
    QStringList filtered, shortcuts;
    field.KeyDown = [&](const QString& key) {
        filtered << key;
        return false;
    };
    field.CommandKey = [&](const QString& key) { shortcuts << key; };
    field.setFocus();
    field.SetText("12");
    QApplication::clipboard()->setText("99");
    QTest::keyClick(&field, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&field, Qt::Key_1, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);  // no paste past the filter
    // Shift turns the letter into "E", and a digit comes through as its character "1".
    EXPECT_EQ(shortcuts, QStringList({"e", "E", "1", "v"}));
    EXPECT_TRUE(filtered.isEmpty());
    EXPECT_EQ(field.text(), "12");
}

TEST_F(FieldEvents, FocusMovesDeliverGotFocusAndLostFocusOncePerMove) {
    QStringList events;
    for (ui::EditField* field : {&w().EditField1(), &w().EditField2(), &w().EditField3()}) {
        const QString name = field->objectName();
        // The name is captured by value, so each handler records its own field, while all of them
        // append to the one shared list.
        field->GotFocus = [&events, name] { events << "got " + name; };
        field->LostFocus = [&events, name] { events << "lost " + name; };
    }
    w().EditField1().setFocus();
    // Each move pairs a lost with the next got: Tab moves from field 1 to 2, the click moves from
    // 2 to 3, and clearing ends at 3.
    QTest::keyClick(&w().EditField1(), Qt::Key_Tab);
    QTest::mouseClick(&w().EditField3(), Qt::LeftButton);
    w().ClearKeyboardFocus();
    EXPECT_EQ(events, QStringList({"got EditField1", "lost EditField1", "got EditField2", "lost EditField2",
                                   "got EditField3", "lost EditField3"}));
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST_F(FieldEvents, ClearingTheFocusOfAnInactiveWindowStillLeavesTheField) {
    int lost = 0;
    w().EditField1().LostFocus = [&] { ++lost; };
    w().EditField1().setFocus();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Losing the window's activation alone is not a focus loss for the field.
    ASSERT_EQ(lost, 0);
    w().ClearKeyboardFocus();
    // ClearKeyboardFocus fires LostFocus exactly once even though the window is not active, and it
    // empties the window's focus widget.
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(w().focusWidget(), nullptr);
}

namespace {

// How the focus comes to a field of an inactive window.
enum class FocusRoad { kPressReleased, kPressHeld, kProgram };

// One way into the field of an inactive window, with the focus events and state expected once the
// window is activated.
struct InactiveRow {
    const char* name;
    FocusRoad road;
    bool late;           // the activation comes later than a press's own would
    QStringList events;  // the focus handlers, up to the window's activation and after it
    // Whether the field stays focused after the activation, both by its own count and as the
    // application's focus widget.
    bool focusedAfter;
};

}  // namespace

TEST_F(FieldEvents, AFieldGetsTheFocusOfAnInactiveWindowAtOnceAndTheActivationThenClearsIt) {
    // Qt sends the focus event only when the window is activated, and as an
    // activation's; the field does not wait for it. The activation that
    // answers a press takes the focus back to the pressed field, as Qt
    // activates the window for that press: it comes while the press is held,
    // or right after a quick click. Any other activation ends the editing.
    const InactiveRow rows[] = {
        {"a click just before the activation", FocusRoad::kPressReleased, false, {"got", "lost", "got"}, true},
        {"a click long before the activation", FocusRoad::kPressReleased, true, {"got", "lost"}, false},
        {"a press held over the activation", FocusRoad::kPressHeld, false, {"got", "lost", "got"}, true},
        {"a press held long over the activation", FocusRoad::kPressHeld, true, {"got", "lost", "got"}, true},
        {"the program", FocusRoad::kProgram, false, {"got", "lost"}, false},
    };
    ui::EditField& field = w().EditField3();
    QStringList events;
    field.GotFocus = [&] { events << "got"; };
    field.LostFocus = [&] { events << "lost"; };
    // Taking the press keeps the field's mouse until the release, so a held press is still under
    // way when the activation comes.
    field.MouseDown = [](int, int) { return true; };
    field.MouseUp = [](int, int) {};
    QWidget other;
    other.show();
    for (const InactiveRow& row : rows) {
        SCOPED_TRACE(row.name);
        events.clear();
        // Each row starts with the other window active, so the activation at its end is a real
        // one.
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        if (row.road == FocusRoad::kProgram)
            field.GiveFocus();
        else
            QTest::mousePress(&field, Qt::LeftButton);
        // Only a quick click is released here; a held press stays down across the activation and
        // is released at the end of the row.
        if (row.road == FocusRoad::kPressReleased) QTest::mouseRelease(&field, Qt::LeftButton);
        // Before any activation the field already counts itself focused, with exactly one got.
        EXPECT_EQ(events, QStringList{"got"});
        EXPECT_TRUE(field.HasFocusNow());
        // Waiting past kActivationAnswersPressMs makes the activation too late to count as the
        // press's own.
        if (row.late) QTest::qWait(ui::EditField::kActivationAnswersPressMs + 100);

        w().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
        // The activation's focus events are queued, so they are delivered before the events are
        // compared.
        QCoreApplication::processEvents();
        // In the rows that keep the focus, the activation's lost is followed by a second got; in
        // the others the lost ends the editing.
        EXPECT_EQ(events, row.events);
        EXPECT_EQ(field.HasFocusNow(), row.focusedAfter);
        EXPECT_EQ(QApplication::focusWidget() == &field, row.focusedAfter);
        if (row.road == FocusRoad::kPressHeld) QTest::mouseRelease(&field, Qt::LeftButton);
        // Each row must leave no field focused, so the next row's single got comes from its own
        // press or GiveFocus.
        w().ClearKeyboardFocus();
    }
}

TEST_F(FieldEvents, AnActivationThatFindsNoFocusLeavesNoFieldFocused) {
    // Qt hands the focus to the first field when it activates a window
    // without one; the activation clears it again, through the handlers.
    QStringList events;
    for (ui::EditField* field : {&w().EditField1(), &w().EditField2(), &w().EditField3()}) {
        const QString name = field->objectName();
        field->GotFocus = [&events, name] { events << "got " + name; };
        field->LostFocus = [&events, name] { events << "lost " + name; };
    }
    QWidget other;
    other.show();
    // The window is made inactive first, so that its activation starts with no focus widget of its
    // own.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(events, QStringList({"got EditField1", "lost EditField1"}));
}

TEST_F(FieldEvents, TextChangeFollowsEveryTypedTextAndEverySetEvenOfTheSameText) {
    ui::EditField& field = w().EditField1();
    // The window's GotFocus handler is set aside because it would add texts of its own to the
    // list.
    field.GotFocus = nullptr;  // the window's handler would set texts of its own
    QStringList seen;
    field.TextChange = [&] { seen << field.text(); };
    field.SetText("150");
    // Setting the same text again still reports a change, and so does setting an empty text twice.
    field.SetText("150");  // the same text again
    field.SetText("");
    field.SetText("");
    field.SetText("15");
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_End);
    // With the caret at the end, "15" plus "0" gives "150".
    QTest::keyClicks(&field, "0");
    field.SetSelStart(1);
    field.SetSelLength(1);
    // Selecting the "5" at index 1 and typing "5" leaves "150", yet the change is still reported.
    QTest::keyClicks(&field, "5");  // typed over itself
    field.SetSelStart(0);
    QTest::keyClick(&field, Qt::Key_Backspace);  // nothing before the caret: no change
    EXPECT_EQ(seen, QStringList({"150", "150", "", "", "15", "150", "150"}));
    // Besides the one replaced above, the window leaves a TextChange handler on EditField3 and
    // none on EditField2.
    EXPECT_TRUE(static_cast<bool>(w().EditField3().TextChange));
    EXPECT_FALSE(static_cast<bool>(w().EditField2().TextChange));
}

namespace {

// How a row brings its characters into the field: as keys, or as an input
// method's committed text.
enum class Typing { kKeys, kCommit };

// One limit case: a text set by the program, a selection, the characters brought in, and the text
// and selection length expected afterwards.
struct LimitRow {
    const char* name;
    const char* start;  // set by the program, so it may be over the limit
    // The selection is applied before anything is typed; a length of 0 is a bare caret.
    int selStart, selLength;
    Typing typing;
    const char* typed;
    const char* after;
    // The selection length left over, which stays 1 where a key was refused over a one-character
    // selection.
    int afterSelLength;
};

}  // namespace

TEST_F(FieldEvents, TheLimitRefusesTypedCharactersAndNeverCutsTheProgramsTexts) {
    // The transpose field holds 3 characters; its filter is set aside here so
    // that only the field's own limit acts.
    ui::EditField& field = w().EditField3();
    ASSERT_EQ(field.Limit(), 3);
    // A filter that never consumes lets every key through to the field's own limit.
    field.KeyDown = [](const QString&) { return false; };
    // In the worked rows, "1" plus "2345" keeps only "23"; "1234" with "2" replaced by "5" would
    // still be 4 long, so it is refused, while replacing "23" gives "154"; a commit of "456" over
    // "12" keeps "45" and gives "453".
    const LimitRow rows[] = {
        {"the keys up to the limit go in", "1", 1, 0, Typing::kKeys, "2345", "123", 0},
        {"a key over a selection of a full field", "123", 1, 1, Typing::kKeys, "9", "193", 0},
        {"keys over the whole text", "123", 0, 3, Typing::kKeys, "4567", "456", 0},
        {"a key into a program's longer text", "1234", 4, 0, Typing::kKeys, "5", "1234", 0},
        {"a key over a selection still too short", "1234", 1, 1, Typing::kKeys, "5", "1234", 1},
        {"a key over a selection that makes room", "1234", 1, 2, Typing::kKeys, "5", "154", 0},
        {"deleting from a program's longer text", "1234", 4, 0, Typing::kKeys, "\b", "123", 0},
        {"a commit up to the limit", "1", 1, 0, Typing::kCommit, "2345", "123", 0},
        {"a commit into a full field", "123", 3, 0, Typing::kCommit, "4", "123", 0},
        {"a commit over a selection", "123", 0, 2, Typing::kCommit, "456", "453", 0},
    };
    field.setFocus();
    for (const LimitRow& row : rows) {
        SCOPED_TRACE(row.name);
        field.SetText(row.start);
        // The program's "1234" stays whole, even though it is over the limit of 3.
        EXPECT_EQ(field.text(), row.start);  // never cut
        field.SetSelStart(row.selStart);
        field.SetSelLength(row.selLength);
        if (row.typing == Typing::kKeys) {
            QTest::keyClicks(&field, row.typed);
        } else {
            // A committed input-method text takes a separate route from key presses, so the limit
            // is checked on both.
            QInputMethodEvent commit;
            commit.setCommitString(row.typed);
            QApplication::sendEvent(&field, &commit);
        }
        EXPECT_EQ(field.text(), row.after);
        EXPECT_EQ(field.SelLength(), row.afterSelLength);
    }
}

namespace {

// One key chord on "123" with "99" on the clipboard, and what must follow from it.
struct ClipboardRow {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int selStart, selLength;  // in "123"
    const char* after;
    const char* shortcut;  // what the Command-key handler got, or null
};

}  // namespace

TEST_F(FieldEvents, NothingInAFieldReadsOrWritesTheClipboard) {
    // Every key is let through to the field, as if the filter accepted it.
    ui::EditField& field = w().EditField2();
    // Every key passes the filter, so only the field decides what the clipboard keys do.
    field.KeyDown = [](const QString&) { return false; };
    QStringList shortcuts;
    field.CommandKey = [&](const QString& key) { shortcuts << key; };
    const ClipboardRow rows[] = {
        {"Shift+Delete at a bare caret deletes the next character", Qt::Key_Delete, Qt::ShiftModifier, 1, 0, "13",
         nullptr},
        {"Shift+Delete over a selection deletes it", Qt::Key_Delete, Qt::ShiftModifier, 0, 2, "3", nullptr},
        {"Shift+Insert pastes nothing", Qt::Key_Insert, Qt::ShiftModifier, 1, 1, "123", nullptr},
        {"Ctrl+V is a Command key", Qt::Key_V, Qt::ControlModifier, 1, 1, "123", "v"},
        {"Ctrl+X is a Command key", Qt::Key_X, Qt::ControlModifier, 1, 1, "123", "x"},
        {"Ctrl+C is a Command key", Qt::Key_C, Qt::ControlModifier, 1, 1, "123", "c"},
        {"Ctrl+Insert is a Command key", Qt::Key_Insert, Qt::ControlModifier, 1, 1, "123", ""},
    };
    field.setFocus();
    for (const ClipboardRow& row : rows) {
        SCOPED_TRACE(row.name);
        shortcuts.clear();
        // Resetting the clipboard to "99" for each row makes any paste show up in the text, and
        // any cut or copy show up on the clipboard.
        QApplication::clipboard()->setText("99");
        field.SetText("123");
        field.SetSelStart(row.selStart);
        field.SetSelLength(row.selLength);
        QTest::keyClick(&field, row.key, row.modifiers);
        EXPECT_EQ(field.text(), row.after);
        EXPECT_EQ(QApplication::clipboard()->text(), "99");
        // A null shortcut means the handler must not run at all, while "" for Ctrl+Insert means it
        // runs with an empty key text.
        EXPECT_EQ(shortcuts, row.shortcut ? QStringList{row.shortcut} : QStringList{});
    }
}

namespace {

// Only a platform with a selection clipboard (X11) can show what a field
// does with it.
class FieldEventsOnX : public FieldEvents {
protected:
    // Skips without an X display, and fails if Qt reports no selection clipboard there.
    void SetUp() override {
        if (!OnXDisplay()) GTEST_SKIP() << kNeedsXDisplay;
        FieldEvents::SetUp();
        ASSERT_TRUE(QApplication::clipboard()->supportsSelection());
    }
};

}  // namespace

TEST_F(FieldEventsOnX, SelectingWithTheKeyboardLeavesTheSelectionClipboardAlone) {
    QClipboard& clipboard = *QApplication::clipboard();
    ui::EditField& field = w().EditField2();
    field.KeyDown = [](const QString&) { return false; };
    field.SetText("123");
    field.setFocus();
    field.SetSelStart(1);
    clipboard.setText("99", QClipboard::Selection);
    // Two Shift+Right presses from index 1 select "23", and Shift+Left shrinks the selection back
    // to "2".
    QTest::keyClick(&field, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&field, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(field.selectedText(), "23");
    QTest::keyClick(&field, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(field.selectedText(), "2");
    // Keyboard selection never replaces the "99" held in the X selection.
    EXPECT_EQ(clipboard.text(QClipboard::Selection), "99");
}

TEST_F(FieldEvents, AFieldOffersNoContextMenu) {
    ui::EditField& field = w().EditField1();
    field.SetText("150");
    field.setFocus();
    // Both a mouse request and a keyboard request for a menu must leave no popup open once pending
    // events are handled.
    for (QContextMenuEvent::Reason reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
        QContextMenuEvent menu(reason, QPoint(5, 5), field.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&field, &menu);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

TEST_F(FieldEvents, SelectionInTheFrameworksTerms) {
    ui::EditField& field = w().EditField1();
    field.SetText("150.25");
    field.SetSelStart(0);
    field.SetSelLength(6);
    EXPECT_EQ(field.SelStart(), 0);
    EXPECT_EQ(field.SelLength(), 6);
    // Setting the start collapses the selection to a bare caret.
    field.SetSelStart(3);
    EXPECT_EQ(field.SelStart(), 3);
    EXPECT_EQ(field.SelLength(), 0);
    // The length counts from the start, so index 3 with length 2 in "150.25" is ".2".
    field.SetSelLength(2);
    EXPECT_EQ(field.selectedText(), ".2");
}

TEST_F(FieldEvents, ATakenPressKeepsTheFieldsMouseUntilItsRelease) {
    ui::EditField& field = w().EditField3();
    QStringList events;
    QList<int> pointerY;
    field.MouseDown = [&](int, int) {
        events << "down";
        // PointerGlobalPosition is in screen terms, so the press at y 5 reads as origin.y() + 5.
        pointerY << field.PointerGlobalPosition().y();
        return true;
    };
    field.MouseUp = [&](int, int) {
        events << "up";
        pointerY << field.PointerGlobalPosition().y();
    };
    const QPoint origin = field.mapToGlobal(QPoint(0, 0));
    QTest::mousePress(&field, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    // The pointer leaves the field while the button is held, and the taken press still delivers
    // MouseUp at y -40, that is origin.y() - 40.
    QTest::mouseMove(&field, QPoint(10, -40));  // far above the field, button held
    QTest::mouseRelease(&field, Qt::LeftButton, Qt::NoModifier, QPoint(10, -40));
    EXPECT_EQ(events, QStringList({"down", "up"}));
    EXPECT_EQ(pointerY, QList<int>({origin.y() + 5, origin.y() - 40}));
}

TEST_F(FieldEvents, APressNotTakenGetsNoMouseUpAndADisabledFieldNoMouseDown) {
    ui::EditField& field = w().EditField1();
    int downs = 0, ups = 0;
    field.MouseDown = [&](int, int) {
        ++downs;
        // Refusing the press means no MouseUp follows its release.
        return false;
    };
    field.MouseUp = [&](int, int) { ++ups; };
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 0);
    // Once disabled, a click does not reach MouseDown, so the count stays at 1.
    field.setEnabled(false);
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_EQ(downs, 1);
}

namespace {

// One two-button chord, pressed and released through the X server.
struct ChordRow {
    const char* name;
    int first, second;  // X's buttons: 1 left, 2 middle
    bool firstUpFirst;  // released in the order pressed, or the other way
};

}  // namespace

TEST_F(FieldEventsOnX, MouseChordsNeitherPasteTheSelectionNorCopyToIt) {
    // Real buttons through the X server, on every field with the window's
    // own handlers: every press starts a drag, and no release pastes the X
    // selection into the field or copies the field's selection to it.
    OtherXClient other;
    ASSERT_TRUE(other.Connected());
    QClipboard& clipboard = *QApplication::clipboard();
    w().EditField1().SetText("150%");
    w().EditField2().SetText("1000");
    w().EditField3().SetText("+5");
    const ChordRow chords[] = {
        {"left down, middle down, left up, middle up", 1, 2, true},
        {"middle down, left down, middle up, left up", 2, 1, true},
        {"left down, middle down, middle up, left up", 1, 2, false},
        {"middle down, left down, left up, middle up", 2, 1, false},
    };
    // Maps X button 1 to Qt's left button and anything else to the middle button.
    auto buttons = [](int x) { return x == 1 ? Qt::LeftButton : Qt::MiddleButton; };
    for (ui::EditField* field : {&w().EditField1(), &w().EditField2(), &w().EditField3()}) {
        for (const ChordRow& chord : chords) {
            SCOPED_TRACE(field->objectName().toStdString() + ": " + chord.name);
            const QString before = field->Text();
            // The X selection holds "777" before each chord, so a paste would show up in the text
            // and a copy would overwrite it.
            clipboard.setText("777", QClipboard::Selection);
            other.MovePointer(field->mapToGlobal(field->rect().center()));
            // The releases come either in the order of the presses or the reverse.
            const int firstUp = chord.firstUpFirst ? chord.first : chord.second;
            const int secondUp = chord.firstUpFirst ? chord.second : chord.first;
            other.Press(chord.first);
            // X events arrive asynchronously, so each step waits until Qt reports exactly the
            // buttons held.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::mouseButtons() == buttons(chord.first); }));
            other.Press(chord.second);
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return QGuiApplication::mouseButtons() == (buttons(chord.first) | buttons(chord.second));
            }));
            EXPECT_TRUE(field->HasFocusNow());
            EXPECT_TRUE(field->PressHeld());
            other.Release(firstUp);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::mouseButtons() == buttons(secondUp); }));
            // Releasing one of the two buttons does not end the press; only the last release does.
            EXPECT_TRUE(field->PressHeld());
            other.Release(secondUp);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::mouseButtons() == Qt::NoButton; }));
            EXPECT_FALSE(field->PressHeld());
            // The text is compared only after the field has lost the focus, and it must match what
            // it was before the chord.
            w().ClearKeyboardFocus();
            EXPECT_EQ(field->Text(), before);
            EXPECT_EQ(clipboard.text(QClipboard::Selection), "777");
        }
    }
}
