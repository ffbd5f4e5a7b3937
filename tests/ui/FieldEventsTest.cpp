// How Qt's events reach the parameter fields' hooks: keys with their codes
// before the field acts, focus in and out, text changes and mouse presses.
#include "support/WindowTest.h"

#include <QClipboard>

namespace {

class FieldEvents : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        for (ui::EditField* field : {&w().EditField1(), &w().EditField2(), &w().EditField3()}) field->setEnabled(true);
    }
};

QString codes(const QStringList& keys) {
    QStringList out;
    for (const QString& key : keys) out << (key.isEmpty() ? QString("-") : QString::number(key.at(0).unicode()));
    return out.join(' ');
}

}  // namespace

TEST_F(FieldEvents, EveryKeyReachesTheFilterWithItsCodeAndAConsumedKeyDoesNothing) {
    ui::EditField& field = w().EditField1();
    QStringList seen;
    field.KeyDown = [&](const QString& key) {
        seen << key;
        return key == "a";  // the filter refuses "a"
    };
    field.setFocus();
    QTest::keyClicks(&field, "1a2");
    EXPECT_EQ(field.text(), "12");
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Backspace, Qt::Key_Delete,
                        Qt::Key_Escape, Qt::Key_Enter, Qt::Key_Return})
        QTest::keyClick(&field, key);
    EXPECT_EQ(codes(seen), "49 97 50 28 29 30 31 8 127 27 3 13");
}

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
    w().EditField3().KeyDown = [](const QString&) { return true; };
    w().EditField3().setFocus();
    QTest::keyClick(&w().EditField3(), Qt::Key_Tab);
    EXPECT_TRUE(w().EditField3().hasFocus());
}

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
    EXPECT_EQ(shortcuts, QStringList({"e", "E", "1", "v"}));
    EXPECT_TRUE(filtered.isEmpty());
    EXPECT_EQ(field.text(), "12");
}

TEST_F(FieldEvents, FocusMovesDeliverGotFocusAndLostFocusOncePerMove) {
    QStringList events;
    for (ui::EditField* field : {&w().EditField1(), &w().EditField2(), &w().EditField3()}) {
        const QString name = field->objectName();
        field->GotFocus = [&events, name] { events << "got " + name; };
        field->LostFocus = [&events, name] { events << "lost " + name; };
    }
    w().EditField1().setFocus();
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
    ASSERT_EQ(lost, 0);
    w().ClearKeyboardFocus();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(w().focusWidget(), nullptr);
}

TEST_F(FieldEvents, TextChangeFollowsTypedAndSetTextsExceptOnTheCycleLengthField) {
    int changes = 0;
    w().EditField1().TextChange = [&] { ++changes; };
    w().EditField1().SetText("150");
    w().EditField1().setFocus();
    QTest::keyClick(&w().EditField1(), Qt::Key_End);
    QTest::keyClicks(&w().EditField1(), "5");
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(static_cast<bool>(w().EditField3().TextChange));
    EXPECT_FALSE(static_cast<bool>(w().EditField2().TextChange));
}

TEST_F(FieldEvents, SelectionInTheFrameworksTerms) {
    ui::EditField& field = w().EditField1();
    field.SetText("150.25");
    field.SetSelStart(0);
    field.SetSelLength(6);
    EXPECT_EQ(field.SelStart(), 0);
    EXPECT_EQ(field.SelLength(), 6);
    field.SetSelStart(3);
    EXPECT_EQ(field.SelStart(), 3);
    EXPECT_EQ(field.SelLength(), 0);
    field.SetSelLength(2);
    EXPECT_EQ(field.selectedText(), ".2");
}

TEST_F(FieldEvents, ATakenPressKeepsTheFieldsMouseUntilItsRelease) {
    ui::EditField& field = w().EditField3();
    QStringList events;
    QList<int> pointerY;
    field.MouseDown = [&](int, int) {
        events << "down";
        pointerY << field.PointerGlobalPosition().y();
        return true;
    };
    field.MouseUp = [&](int, int) {
        events << "up";
        pointerY << field.PointerGlobalPosition().y();
    };
    const QPoint origin = field.mapToGlobal(QPoint(0, 0));
    QTest::mousePress(&field, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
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
        return false;
    };
    field.MouseUp = [&](int, int) { ++ups; };
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 0);
    field.setEnabled(false);
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_EQ(downs, 1);
}
