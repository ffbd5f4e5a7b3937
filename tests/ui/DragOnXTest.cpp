// Drags on the parameter fields of the real window on an X display, with
// real pointer and key input, on the roads where the field does not get its
// release or loses the focus before the release.
#include "LoadedWindowOnX.h"

#include <QDialog>

namespace {

class DragOnX : public LoadedWindowOnX {
protected:
    // Presses on the field and drags up until it shows each of `steps`.
    void pressAndDragUp(ui::EditField& field, const QStringList& steps) {
        QPoint at = centreOf(field);
        other.MovePointer(at);
        other.Press(1);
        ASSERT_TRUE(until([&] { return field.PressHeld() && field.HasFocusNow(); }));
        for (const QString& step : steps) {
            at.ry() -= 10;
            other.MovePointer(at);
            ASSERT_TRUE(until([&] { return field.Text() == step; })) << qPrintable(field.Text());
        }
    }

    // The pointer wanders over the field for a second, by a few pixels at a
    // time, many drag timer ticks long.
    void wanderOver(const QWidget& field) {
        const QPoint centre = centreOf(field);
        for (int k = 0; k < 20; ++k) {
            other.MovePointer(centre + QPoint(k % 7 - 3, (k % 2 ? -1 : 1) * (k % 5)));
            QTest::qWait(50);
        }
    }

    QStringList texts() { return {w().EditField1().Text(), w().EditField2().Text(), w().EditField3().Text()}; }
};

}  // namespace

TEST_F(DragOnX, AReleaseOverADialogOpenedDuringTheDragEndsIt) {
    // Ctrl+E while the button is held brings up the open dialog; the button
    // goes up over it, and the dialog is cancelled.
    ui::EditField& cycle = w().EditField2();
    pressAndDragUp(cycle, {"1010", "1020"});
    if (HasFatalFailure()) return;
    const qsizetype opened = dialogs->OpenRequests.size();
    bool releasedOverTheDialog = false;
    dialogs->OnOpen = [&] {
        other.ReleaseKey(keysym::kControl);  // the shortcut has been read
        QDialog dialog(&w());
        dialog.setModal(true);
        dialog.resize(200, 120);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        other.MovePointer(centreOf(dialog));
        other.Release(1);
        // Qt hears of the release, although the field never gets it.
        ASSERT_TRUE(until([] { return QGuiApplication::mouseButtons() == Qt::NoButton; }));
        releasedOverTheDialog = true;
        dialog.reject();
    };
    other.PressKey(keysym::kControl);
    other.TypeKeys({'e'});
    const bool released = until([&] { return releasedOverTheDialog; });
    other.ReleaseKey(keysym::kControl);  // held on for later tests otherwise
    ASSERT_TRUE(released);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->OpenRequests.size(), opened + 1);
    EXPECT_FALSE(cycle.PressHeld());

    // Click TRANSPOSE, then the pointer wanders over CYCLE LENGTH with no
    // button down: no field changes.
    ui::EditField& transpose = w().EditField3();
    other.MovePointer(centreOf(transpose));
    other.Press(1);
    other.Release(1);
    ASSERT_TRUE(until([&] { return transpose.HasFocusNow() && !transpose.PressHeld(); }));
    const QStringList before = texts();
    EXPECT_EQ(before, QStringList({"100%", "1020", "0"}));
    wanderOver(cycle);
    EXPECT_EQ(texts(), before);
    EXPECT_EQ(w().Timer_MouseY2.Mode(), platform::Timer::kModeOff);
    EXPECT_TRUE(transpose.HasFocusNow());
    EXPECT_FALSE(cycle.HasFocusNow());

    // Nor does CYCLE LENGTH take the focus at the window's next activation,
    // which ends the editing as any activation does.
    other.TakeFocus();
    ASSERT_TRUE(until([&] { return !w().isActiveWindow(); }));
    other.FocusWindow(w());
    ASSERT_TRUE(until([&] { return w().isActiveWindow(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(texts(), QStringList({"100%", "1020", "0"}));
}

TEST_F(DragOnX, AFieldLeftWithReturnDuringADragKeepsItsDisplayedFormAndTheSaveNameCarriesIt) {
    ui::EditField& factor = w().EditField1();
    pressAndDragUp(factor, {"125", "150"});
    if (HasFatalFailure()) return;
    other.TypeKeys({keysym::kReturn});
    ASSERT_TRUE(until([&] { return !factor.HasFocusNow(); }));
    EXPECT_EQ(factor.Text(), "150%");
    // The drag goes on, and the button goes up over the field.
    QPoint at = centreOf(factor);
    for (int k = 0; k < 5; ++k) {
        at.ry() -= 10;
        other.MovePointer(at);
        QTest::qWait(50);
    }
    other.Release(1);
    ASSERT_TRUE(until([&] { return !factor.PressHeld(); }));
    EXPECT_EQ(factor.Text(), "150%");
    EXPECT_EQ(QApplication::focusWidget(), nullptr);

    ASSERT_TRUE(w().Button_Save().isEnabled());
    QTest::mouseClick(&w().Button_Save(), Qt::LeftButton);
    EXPECT_EQ(dialogs->ProposedNames, QStringList{"short-150%_1000_0_R.wav"});
}
