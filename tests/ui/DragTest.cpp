// Changing the parameters by dragging the mouse over their fields. The test
// moves the pointer with real mouse events on the field and fires the drag
// timers by hand instead of waiting for their ticks.
#include "ParameterWindow.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

enum Direction { kUp, kDown, kStill };

class Drag : public ParameterWindow {
protected:
    platform::Timer& timerOf(ui::EditField& field) {
        if (&field == &timeFactor()) return w().Timer_MouseY1;
        if (&field == &cycleLength()) return w().Timer_MouseY2;
        return w().Timer_MouseY3;
    }

    // Presses the button in the field; the pointer starts at its middle.
    void press(ui::EditField& field) {
        dragged_ = &field;
        at_ = QPoint(field.width() / 2, field.height() / 2);
        QTest::mousePress(&field, Qt::LeftButton, {}, at_);
    }

    // Moves the held pointer by some pixels (up is negative), then lets the
    // field's timer tick once.
    void moveAndTick(int pixels) {
        at_.ry() += pixels;
        QTest::mouseMove(dragged_, at_);
        timerOf(*dragged_).Fire();
    }

    void step(Direction direction) { moveAndTick(direction == kUp ? -3 : direction == kDown ? 3 : 0); }

    void release() { QTest::mouseRelease(dragged_, Qt::LeftButton, {}, at_); }

    // The texts after each of a number of steps in one direction.
    QStringList walk(Direction direction, int steps) {
        QStringList texts;
        for (int i = 0; i < steps; ++i) {
            step(direction);
            texts << dragged_->Text();
        }
        return texts;
    }

    ui::EditField* dragged_ = nullptr;
    QPoint at_;
};

TEST_F(Drag, APressStartsTheFieldsTimerAndGivesTheFocusAndTheReleaseStopsIt) {
    for (ui::EditField* field : {&timeFactor(), &cycleLength(), &transpose()}) {
        SCOPED_TRACE(field->objectName().toStdString());
        press(*field);
        EXPECT_EQ(timerOf(*field).Mode(), platform::Timer::kModeMultiple);
        EXPECT_EQ(timerOf(*field).Period(), 23);
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(field->SelLength(), field->Text().size());  // the focus selected it all
        EXPECT_EQ(w().MouseY, field->mapToGlobal(at_).y());
        EXPECT_EQ(w().LastMouseY, w().MouseY);
        release();
        EXPECT_EQ(timerOf(*field).Mode(), platform::Timer::kModeOff);
        EXPECT_TRUE(field->hasFocus());  // kept after the release
    }
}

TEST_F(Drag, TheFieldsOwnTimerMakesTheSteps) {
    // Without a hand-fired tick: the event loop runs the timer.
    press(cycleLength());
    at_.ry() -= 5;
    QTest::mouseMove(&cycleLength(), at_);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cycleLength().Text() == "1010"; }, 10000));
    release();
}

TEST_F(Drag, TheTimeFactorGoesByWholePercentsUpTo100AndBy25Above) {
    press(timeFactor());
    EXPECT_EQ(timeFactor().Text(), "100");
    EXPECT_EQ(walk(kUp, 3), QStringList({"125", "150", "175"}));
    EXPECT_EQ(walk(kDown, 5), QStringList({"150", "125", "100", "99", "98"}));
    release();
}

TEST_F(Drag, EveryTickMovesTheCaretToTheEndAndAStillPointerChangesNothing) {
    timeFactor().SetText("150%");
    press(timeFactor());
    ASSERT_EQ(timeFactor().SelLength(), 3);
    for (int i = 0; i < 40; ++i) step(kStill);
    EXPECT_EQ(timeFactor().Text(), "150");
    EXPECT_EQ(timeFactor().SelStart(), 3);
    EXPECT_EQ(timeFactor().SelLength(), 0);
    EXPECT_EQ(w().LastMouseY, w().MouseY);
    release();
}

TEST_F(Drag, AFarMoveBetweenTwoTicksIsOneStep) {
    press(cycleLength());
    moveAndTick(-200);
    EXPECT_EQ(cycleLength().Text(), "1010");
    moveAndTick(400);
    EXPECT_EQ(cycleLength().Text(), "1000");
    release();
}

struct OneStep {
    const char* name;
    int field;  // 1 time factor, 2 cycle length, 3 transposition
    const char* start;
    Direction direction;
    const char* after;
};

void PrintTo(const OneStep& row, std::ostream* os) { *os << row.name; }

const OneStep kOneStep[] = {
    // Time factor.
    {"TimeFactor100Up", 1, "100%", kUp, "125"},
    {"TimeFactor100Down", 1, "100%", kDown, "99"},
    {"TimeFactorOffTheGridDown", 1, "33.25%", kDown, "33"},
    {"TimeFactorOffTheGridUp", 1, "33.25%", kUp, "34"},
    {"TimeFactor2000Down", 1, "2000%", kDown, "1975"},
    {"TimeFactor2000UpIsWrittenAgain", 1, "2000%", kUp, "2000"},
    {"TimeFactor25DownIsWrittenAgain", 1, "25%", kDown, "25"},
    {"TimeFactor25Up", 1, "25%", kUp, "26"},
    {"TimeFactor112Down", 1, "112%", kDown, "100"},
    {"TimeFactor112Up", 1, "112%", kUp, "125"},
    {"TimeFactor100Point5Down", 1, "100.5%", kDown, "100"},
    {"TimeFactor100Point5Up", 1, "100.5%", kUp, "125"},
    {"TimeFactor99Point5Up", 1, "99.5%", kUp, "100"},
    {"TimeFactor1980UpIsTheBound", 1, "1980%", kUp, "2000"},
    {"TimeFactorEmptyDown", 1, "", kDown, "25"},
    {"TimeFactorEmptyUp", 1, "", kUp, "25"},
    {"TimeFactorTopOfTheWholePercentsDown", 1, "100.9999", kDown, "100"},
    {"TimeFactorTopOfTheWholePercentsUp", 1, "99.99999", kUp, "100"},
    // Cycle length.
    {"CycleLength1000Up", 2, "1000", kUp, "1010"},
    {"CycleLength1000Down", 2, "1000", kDown, "990"},
    {"CycleLength25Down", 2, "25", kDown, "20"},
    {"CycleLength25Up", 2, "25", kUp, "30"},
    {"CycleLength1995Up", 2, "1995", kUp, "2000"},
    {"CycleLength20DownIsWrittenAgain", 2, "20", kDown, "20"},
    {"CycleLength2000UpIsWrittenAgain", 2, "2000", kUp, "2000"},
    {"CycleLengthEmptyUp", 2, "", kUp, "20"},
    // Transposition.
    {"TransposePlus5Down", 3, "+5", kDown, "4"},
    {"TransposeZeroUp", 3, "0", kUp, "1"},
    {"TransposeZeroDown", 3, "0", kDown, "-1"},
    {"TransposeMinusZeroUp", 3, "-0", kUp, "1"},
    {"Transpose23Up", 3, "+23", kUp, "24"},
    {"Transpose24UpStays", 3, "+24", kUp, "24"},
    {"TransposeMinus24DownStays", 3, "-24", kDown, "-24"},
    {"TransposeMinus24Up", 3, "-24", kUp, "-23"},
    {"TransposeEmptyDown", 3, "", kDown, "-1"},
};

class DragOneStep : public Drag, public ::testing::WithParamInterface<OneStep> {};

TEST_P(DragOneStep, GivesTheNextTextOnTheGrid) {
    ui::EditField& field = GetParam().field == 1 ? timeFactor() : GetParam().field == 2 ? cycleLength() : transpose();
    field.SetText(GetParam().start);
    press(field);
    step(GetParam().direction);
    EXPECT_EQ(field.Text(), GetParam().after);
    EXPECT_EQ(field.SelStart(), field.Text().size());
    release();
}

INSTANTIATE_TEST_SUITE_P(Drag, DragOneStep, ::testing::ValuesIn(kOneStep),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drag, TheTranspositionStopsAtItsBounds) {
    transpose().SetText("+5");
    press(transpose());
    const QStringList down = walk(kDown, 40);
    EXPECT_EQ(down.mid(0, 6), QStringList({"4", "3", "2", "1", "0", "-1"}));
    EXPECT_EQ(down.at(28), "-24");
    EXPECT_EQ(down.last(), "-24");
    const QStringList up = walk(kUp, 60);
    EXPECT_EQ(up.at(47), "24");
    EXPECT_EQ(up.last(), "24");
    release();
}

TEST_F(Drag, TheCycleLengthWalksItsWholeGrid) {
    cycleLength().SetText("25");
    press(cycleLength());
    const QStringList down = walk(kDown, 3);
    EXPECT_EQ(down, QStringList({"20", "20", "20"}));
    const QStringList up = walk(kUp, 200);
    EXPECT_EQ(up.first(), "30");
    EXPECT_EQ(up.at(197), "2000");
    EXPECT_EQ(up.last(), "2000");
    release();
}

TEST_F(Drag, ADraggedValueIsFormattedWhenTheFieldIsLeft) {
    press(timeFactor());
    step(kUp);
    release();
    ASSERT_EQ(timeFactor().Text(), "125");
    QTest::keyClick(&timeFactor(), Qt::Key_Tab);
    EXPECT_EQ(timeFactor().Text(), "125%");

    press(transpose());
    step(kUp);
    release();
    w().ClearKeyboardFocus();
    EXPECT_EQ(transpose().Text(), "+1");
}

TEST_F(Drag, TheLampsFollowADraggedValue) {
    press(transpose());
    step(kUp);
    EXPECT_EQ(lamps(), "- shift preview save");
    step(kDown);
    EXPECT_EQ(transpose().Text(), "0");
    EXPECT_EQ(lamps(), "- - - -");
    release();
}

TEST_F(Drag, ADragEndsWhenItsFieldIsDisabledUnderIt) {
    // As when a command started from the keyboard puts the window into its
    // busy state during the drag: the field gets no release any more, and
    // nothing may write into it.
    timeFactor().SetText("150%");
    press(timeFactor());
    step(kUp);
    ASSERT_EQ(timeFactor().Text(), "175");
    w().ClearKeyboardFocus();  // as every command does first
    timeFactor().SetEnabled(false);
    ASSERT_EQ(timeFactor().Text(), "175%");
    step(kUp);
    EXPECT_EQ(timeFactor().Text(), "175%");
    EXPECT_EQ(w().Timer_MouseY1.Mode(), platform::Timer::kModeOff);
    release();

    // Enabled again, the field drags as before.
    timeFactor().SetEnabled(true);
    press(timeFactor());
    step(kUp);
    EXPECT_EQ(timeFactor().Text(), "200");
    release();
}

TEST_F(Drag, AReleaseThatNeverReachesTheFieldEndsTheDrag) {
    // The button goes up over another window (a dialog opened during the
    // drag, say): the field never gets the release, but Qt has seen it.
    QWidget elsewhere;
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    press(cycleLength());
    step(kUp);
    ASSERT_EQ(cycleLength().Text(), "1010");
    QTest::mouseRelease(&elsewhere, Qt::LeftButton);
    EXPECT_FALSE(cycleLength().PressHeld());
    timerOf(cycleLength()).Fire();
    EXPECT_EQ(w().Timer_MouseY2.Mode(), platform::Timer::kModeOff);

    // The pointer moving over the field with no button down changes nothing.
    for (int y : {-40, -80, 20}) {
        QMouseEvent hover(QEvent::MouseMove, QPointF(10, y), cycleLength().mapToGlobal(QPointF(10, y)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&cycleLength(), &hover);
        timerOf(cycleLength()).Fire();
    }
    EXPECT_EQ(cycleLength().Text(), "1010");

    // The window's next activation is not the press's: the editing ends.
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    QCoreApplication::processEvents();
    EXPECT_FALSE(cycleLength().HasFocusNow());
    EXPECT_EQ(QApplication::focusWidget(), nullptr);

    // A new press drags as before.
    press(cycleLength());
    step(kUp);
    EXPECT_EQ(cycleLength().Text(), "1020");
    release();
    EXPECT_EQ(w().Timer_MouseY2.Mode(), platform::Timer::kModeOff);
}

struct KeyDuringDrag {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* timeFactorAfter;  // once the drag and the release are over
    ui::EditField& (Window1::*focusedAfter)();  // nullptr: no field
};

TEST_F(Drag, AFieldTheFocusLeavesDuringADragKeepsItsDisplayedForm) {
    // Every key that moves the focus away from the dragged field ends the
    // drag; the steps the pointer goes on asking for would write bare
    // numbers into a field that no longer has the focus.
    const KeyDuringDrag keys[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, "150%", nullptr},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "150%", &Window1::EditField2},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "150%", &Window1::EditField3},
        {"Ctrl+2", Qt::Key_2, Qt::ControlModifier, "150%", &Window1::EditField2},
        {"Ctrl+3", Qt::Key_3, Qt::ControlModifier, "150%", &Window1::EditField3},
        {"Ctrl+4", Qt::Key_4, Qt::ControlModifier, "100%", nullptr},
        {"Ctrl+5", Qt::Key_5, Qt::ControlModifier, "150%", nullptr},
        {"Ctrl+6", Qt::Key_6, Qt::ControlModifier, "150%", nullptr},
    };
    for (const KeyDuringDrag& row : keys) {
        SCOPED_TRACE(row.name);
        timeFactor().SetText("100%");
        press(timeFactor());
        EXPECT_EQ(walk(kUp, 2), QStringList({"125", "150"}));
        QTest::keyClick(&timeFactor(), row.key, row.modifiers);
        walk(kUp, 3);
        EXPECT_EQ(timeFactor().Text(), row.timeFactorAfter);
        EXPECT_EQ(w().Timer_MouseY1.Mode(), platform::Timer::kModeOff);
        release();
        EXPECT_EQ(timeFactor().Text(), row.timeFactorAfter);
        EXPECT_EQ(QApplication::focusWidget(), row.focusedAfter ? &(w().*row.focusedAfter)() : nullptr);
        w().ClearKeyboardFocus();
    }

    // The transposition keeps its "+" the same way.
    press(transpose());
    EXPECT_EQ(walk(kUp, 2), QStringList({"1", "2"}));
    QTest::keyClick(&transpose(), Qt::Key_Return);
    walk(kUp, 3);
    release();
    EXPECT_EQ(transpose().Text(), "+2");

    // A shortcut that gives the dragged field the focus again leaves the
    // drag running.
    press(cycleLength());
    QTest::keyClick(&cycleLength(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(walk(kUp, 2), QStringList({"1010", "1020"}));
    release();
}

}  // namespace
