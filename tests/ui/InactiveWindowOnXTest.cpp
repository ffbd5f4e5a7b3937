// A drag on a field of the window while another program has the input focus,
// on a real X display: however Qt orders the press, the focus and the
// activation of the window, a field without the keyboard focus shows its
// displayed form, and a field with it got it through its focus handler.
#include "LoadedWindowOnX.h"

namespace {

// In which order the program learns of the press and of its window's
// activation.
enum class Order {
    // The press comes to the inactive window, and Qt, which asks for the
    // activation itself where no window manager does, gets it while the
    // button is held: real X input.
    kPressThenActivation,
    // The window is activated, and the press comes right behind, before the
    // program has answered the activation, as a window manager that
    // activates a window on a press and then lets the press through does:
    // real X input.
    kActivationThenPress,
    // Press, drag and release all come to the inactive window, and the user
    // activates it afterwards: events made inside the program, for which Qt
    // asks for no activation.
    kActivationAfterRelease,
};

struct OrderRow {
    const char* name;
    Order order;
};

struct FieldRow {
    const char* name;
    ui::EditField& (Window1::*field)();
    QString before;            // displayed form
    QStringList steps;         // the texts three steps up write
    QString after;             // displayed form once the field is left
    QString proposedName;      // of the save dialog then; empty: Save is not offered
    bool (*displayed)(const QString&);  // whether a text is in the field's displayed form
};

bool percentForm(const QString& text) { return text.endsWith('%'); }
bool wholeForm(const QString& text) { return !text.isEmpty(); }
bool signedForm(const QString& text) { return text == "0" || text.startsWith('+') || text.startsWith('-'); }

class InactiveWindowOnX : public LoadedWindowOnX {
protected:
    // Every field is in one of its two states: not focused and showing its
    // displayed form, or the window's focus widget and counted as focused.
    void expectSettled(const FieldRow& row) {
        ui::EditField& field = (w().*row.field)();
        EXPECT_EQ(field.HasFocusNow(), w().focusWidget() == &field) << qPrintable(field.Text());
        if (!field.HasFocusNow()) {
            EXPECT_TRUE(row.displayed(field.Text())) << qPrintable(field.Text());
        }
    }

    // The road of one row in one order: the other client has the focus;
    // press, drag three steps up, release; the window is active at the end.
    void dragThreeStepsUp(const OrderRow& order, const FieldRow& row) {
        ui::EditField& field = (w().*row.field)();
        other.TakeFocus();
        ASSERT_TRUE(until([&] { return !w().isActiveWindow(); }));
        QPoint at = field.rect().center();
        const bool real = order.order != Order::kActivationAfterRelease;
        if (real) other.MovePointer(field.mapToGlobal(at));

        switch (order.order) {
            case Order::kPressThenActivation: other.Press(1); break;
            case Order::kActivationThenPress: other.FocusWindowThenPress(w(), 1); break;
            case Order::kActivationAfterRelease: QTest::mousePress(&field, Qt::LeftButton, {}, at); break;
        }
        ASSERT_TRUE(until([&] { return field.PressHeld() && (!real || w().isActiveWindow()); }));
        QCoreApplication::processEvents();
        // The press gave the field the focus, through its focus handler.
        EXPECT_TRUE(field.HasFocusNow());
        expectSettled(row);

        for (const QString& step : row.steps) {
            at.ry() -= 10;
            if (real)
                other.MovePointer(field.mapToGlobal(at));
            else
                QTest::mouseMove(&field, at);
            EXPECT_TRUE(until([&] { return field.Text() == step; })) << qPrintable(field.Text());
            expectSettled(row);
        }

        if (real) {
            other.Release(1);
        } else {
            QTest::mouseRelease(&field, Qt::LeftButton, {}, at);
            EXPECT_FALSE(w().isActiveWindow());
            // Later than the activation a press asks for would come.
            QTest::qWait(ui::EditField::kActivationAnswersPressMs + 100);
            other.FocusWindow(w());
        }
        ASSERT_TRUE(until([&] { return !field.PressHeld() && w().isActiveWindow(); }));
        QCoreApplication::processEvents();
    }
};

}  // namespace

TEST_F(InactiveWindowOnX, APressAndDragOnAFieldGiveItTheFocusAndItsDisplayedFormComesBackWhenItIsLeft) {
    const OrderRow orders[] = {
        {"the press activates the window", Order::kPressThenActivation},
        {"the window is activated for the press", Order::kActivationThenPress},
        {"the window is activated after the release", Order::kActivationAfterRelease},
    };
    const FieldRow fields[] = {
        {"time factor", &Window1::EditField1, "100%", {"125", "150", "175"}, "175%", "short-175%_1000_0_R.wav",
         percentForm},
        {"cycle length", &Window1::EditField2, "1000", {"1010", "1020", "1030"}, "1030", "", wholeForm},
        {"transposition", &Window1::EditField3, "0", {"1", "2", "3"}, "+3", "short-100%_1000_+3_R.wav",
         signedForm},
    };
    for (const OrderRow& order : orders) {
        for (const FieldRow& row : fields) {
            SCOPED_TRACE(std::string(order.name) + ", " + row.name);
            ui::EditField& field = (w().*row.field)();
            ASSERT_EQ(field.Text(), row.before);
            dragThreeStepsUp(order, row);
            if (HasFatalFailure()) return;
            for (const FieldRow& each : fields) expectSettled(each);

            if (order.order == Order::kActivationAfterRelease) {
                // The activation that came after the release ended the editing.
                EXPECT_FALSE(field.HasFocusNow());
                EXPECT_EQ(field.Text(), row.after);
            } else {
                // The activation belonged to the press, which keeps the field
                // focused, so that the next key goes into it.
                EXPECT_TRUE(field.HasFocusNow());
                EXPECT_EQ(QApplication::focusWidget(), &field);
                EXPECT_EQ(field.Text(), row.steps.last());
            }

            // Save clears the focus first and proposes a name of the
            // displayed forms.
            if (!row.proposedName.isEmpty()) {
                ASSERT_TRUE(w().Button_Save().isEnabled());
                dialogs->ProposedNames.clear();
                QTest::mouseClick(&w().Button_Save(), Qt::LeftButton);
                EXPECT_EQ(dialogs->ProposedNames, QStringList{row.proposedName});
            } else {
                EXPECT_FALSE(w().Button_Save().isEnabled());
                w().ClearKeyboardFocus();
            }
            EXPECT_EQ(field.Text(), row.after);
            for (const FieldRow& each : fields) expectSettled(each);

            field.SetText(row.before);
        }
    }
}

TEST_F(InactiveWindowOnX, APlainClickOnAFieldGivesItTheKeysTypedNext) {
    // Press and release in one go: without a window manager the activation
    // Qt asks for at the press comes after the release.
    ui::EditField& cycle = w().EditField2();
    other.TakeFocus();
    ASSERT_TRUE(until([&] { return !w().isActiveWindow(); }));
    other.MovePointer(centreOf(cycle));
    other.Press(1);
    other.Release(1);
    ASSERT_TRUE(until([&] { return w().isActiveWindow() && !cycle.PressHeld(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(cycle.HasFocusNow());
    EXPECT_EQ(QApplication::focusWidget(), &cycle);

    other.TypeKeys({keysym::kEnd, keysym::kBackSpace, keysym::kBackSpace, keysym::kBackSpace, keysym::kBackSpace,
                    keysym::kBackSpace, '7', '7', '7'});
    EXPECT_TRUE(until([&] { return cycle.Text() == "777"; })) << qPrintable(cycle.Text());
    w().ClearKeyboardFocus();
    EXPECT_EQ(cycle.Text(), "777");
}
