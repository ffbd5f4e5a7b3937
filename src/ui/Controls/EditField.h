#pragma once

#include "ui/Controls/ControlWidget.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPoint>
#include <functional>
#include <limits>

namespace ui {

// A single-line parameter field. Its hooks see every event before the line
// edit acts on it:
// - KeyDown gets each key as one character (see KeyCodes.h); True consumes
//   it. A key typed with Ctrl (the Command key) goes to CommandKey instead
//   and is always consumed, so a paste or undo shortcut cannot slip a text
//   past the key filter.
// - GotFocus and LostFocus follow the keyboard focus the user and the
//   program move: the field has it while it is its window's focus widget,
//   whatever Qt's focus events say and in whichever order they come. So a
//   window that is merely deactivated keeps its field's focus, and a press
//   on the field of an inactive window gives it the focus at once, although
//   Qt sends the focus event only when the window is activated.
// - TextChange runs for every change of the text, typed or set, and for
//   every SetText, even of the text the field already holds.
// - MouseDown gets a press; when it answers True the line edit leaves the
//   press alone and MouseUp gets the release that ends it. While a taken
//   press is held, a press of another button goes to MouseDown too, and
//   every release of a taken press to MouseUp. A release that never comes to
//   the field (it went to a dialog opened meanwhile, say) still reaches
//   MouseUp, once the field learns of it (SettlePresses).
// Text drops and input methods are off: every character arrives as a key.
// Should an input method commit text all the same, the field's limit holds
// for it as for keys.
// Nothing in the field reads or writes the clipboard: Qt's cut, copy and
// paste keys do nothing here, Shift+Delete deletes as Delete does, and a
// selection made with the keys is not offered as the system's selection.
// No release of a mouse button reaches the line edit either, since that is
// where it copies to and pastes from the system's selection.
class EditField : public ControlWidget<QLineEdit> {
public:
    EditField();

    std::function<void()> TextChange;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;
    std::function<bool(const QString& key)> KeyDown;
    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseUp;
    std::function<void(const QString& key)> CommandKey;

    QString Text() const override { return text(); }
    void SetText(const QString& text) override;

    // The most characters the field holds after a character the user typed:
    // a typed character beyond it is refused. Texts the program sets stand
    // whole, however long, so that the decoration added to a full field
    // ("+012", "00150.25%") is never cut off.
    int Limit() const { return limit_; }
    void SetLimit(int characters) { limit_ = characters; }

    // Selection in the framework's terms: where the selection (or the bare
    // caret) starts, and how many characters it spans. Setting the start
    // moves the caret there and drops the selection.
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);

    // The pointer's position on the screen as this field's own mouse events
    // last reported it; it follows the pointer while a press on the field is
    // held, since the field keeps the mouse until the release.
    QPoint PointerGlobalPosition() const { return pointer_; }

    // True between GotFocus and LostFocus.
    bool HasFocusNow() const { return focused_; }

    // Gives the field the keyboard focus; GotFocus has run when this
    // returns, in an inactive window too.
    void GiveFocus(Qt::FocusReason reason = Qt::OtherFocusReason);

    // Delivers GotFocus or LostFocus if the field's focus changed without a
    // focus event: Qt sends none while the window is inactive, neither for a
    // focus given nor for one cleared.
    void SettleFocus();

    // A press the field took is held: Qt still counts its button as down.
    bool PressHeld() const;

    // Delivers MouseUp for each press the field took whose button is up,
    // although its release never came here: Qt hears of every button from
    // the input of all its windows, a window blocked by a dialog included.
    // A new press on the field does this first; a drag's ticks call it.
    void SettlePresses();

    // How soon after a press on the field of an inactive window the window's
    // activation still counts as that press's own. Qt asks for the
    // activation as it reads the press; without a window manager the answer
    // comes within a round trip to the display server, after a quick
    // click's release.
    static constexpr int kActivationAnswersPressMs = 500;

    // True when the window's activation now answers the field's latest
    // press: one taken while the window was inactive, still held or released
    // less than kActivationAnswersPressMs ago. Forgets that press, so that
    // only one activation is its own.
    bool TakeActivatingPress();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool keyPress(QKeyEvent* event);
    void edit(QKeyEvent* event);
    bool inputMethod(class QInputMethodEvent* event);
    qsizetype roomForTyping(qsizetype replaced) const;
    bool mouse(QMouseEvent* event);

    QPoint pointer_;
    int limit_ = std::numeric_limits<int>::max();
    bool focused_ = false;
    Qt::MouseButtons heldButtons_;  // of the presses MouseDown took
    QElapsedTimer activatingPress_;  // since a press taken in an inactive window
};

}  // namespace ui
