#include "ui/Controls/EditField.h"

#include "ui/KeyCodes.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace ui {

namespace {
// The keys Qt binds to the clipboard in a line edit, whichever the platform's
// bindings are; the last two copy what they delete.
bool clipboardKey(const QKeyEvent& event) {
    for (QKeySequence::StandardKey binding : {QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste,
                                              QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine})
        if (event.matches(binding)) return true;
    return false;
}

// A key whose text the line edit would insert: control characters (those of
// Backspace, Delete, Return, Escape...) insert nothing.
bool typesText(const QKeyEvent& event) {
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).category() != QChar::Other_Control;
}
}  // namespace

EditField::EditField() {
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setDragEnabled(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setEchoMode(QLineEdit::Normal);
    setReadOnly(false);
    QPalette colours = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Base, kDarkBlue);
        colours.setColor(group, QPalette::Text, kLightBlue);
    }
    colours.setColor(QPalette::Disabled, QPalette::Base, Dimmed(kDarkBlue));
    colours.setColor(QPalette::Disabled, QPalette::Text, Dimmed(kLightBlue));
    setPalette(colours);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (TextChange) TextChange();
    });
}

void EditField::SetText(const QString& text) {
    // Qt reports no change when the text stays the same, but the lamps follow
    // every text a field is given.
    const bool same = text == this->text();
    setText(text);
    if (same && TextChange) TextChange();
}

int EditField::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

void EditField::SetSelStart(int start) {
    deselect();
    setCursorPosition(start);
}

int EditField::SelLength() const { return hasSelectedText() ? static_cast<int>(selectedText().size()) : 0; }

void EditField::SetSelLength(int length) {
    const int start = SelStart();
    if (length <= 0) {
        SetSelStart(start);
        return;
    }
    setSelection(start, length);
}

void EditField::GiveFocus(Qt::FocusReason reason) {
    setFocus(reason);
    SettleFocus();
}

void EditField::SettleFocus() {
    // The window's focus widget stays when the window is deactivated, and
    // Qt moves it at once when a press or the program gives an inactive
    // window's field the focus; only the focus events wait for activation.
    const bool focusWidget = window()->focusWidget() == this;
    if (focusWidget == focused_) return;
    focused_ = focusWidget;
    if (focused_) {
        if (GotFocus) GotFocus();
    } else if (LostFocus) {
        LostFocus();
    }
}

bool EditField::PressHeld() const { return (heldButtons_ & QGuiApplication::mouseButtons()) != Qt::NoButton; }

void EditField::SettlePresses() {
    const Qt::MouseButtons lost = heldButtons_ & ~QGuiApplication::mouseButtons();
    if (lost == Qt::NoButton) return;
    heldButtons_ &= ~lost;
    if (MouseUp) {
        const QPoint at = mapFromGlobal(pointer_);
        MouseUp(at.x(), at.y());
    }
}

bool EditField::TakeActivatingPress() {
    if (!activatingPress_.isValid()) return false;
    const bool answers = PressHeld() || !activatingPress_.hasExpired(kActivationAnswersPressMs);
    activatingPress_.invalidate();
    return answers;
}

bool EditField::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            return keyPress(static_cast<QKeyEvent*>(event));
        case QEvent::InputMethod:
            return inputMethod(static_cast<QInputMethodEvent*>(event));
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // Whatever the reason: the event only says that the focus moved,
            // and the window's focus widget says where.
            const bool handled = QLineEdit::event(event);
            SettleFocus();
            return handled;
        }
        case QEvent::EnabledChange:
            // A disabled field gets no release: the presses it held are over.
            if (!isEnabled()) heldButtons_ = Qt::NoButton;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            if (mouse(static_cast<QMouseEvent*>(event))) return true;
            break;
        default:
            break;
    }
    return QLineEdit::event(event);
}

bool EditField::keyPress(QKeyEvent* event) {
    if (IsModifierKey(event->key())) return QLineEdit::event(event);
    const QString key = KeyText(event->key(), event->modifiers(), event->text());
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        if (CommandKey) CommandKey(key);
        event->accept();
        return true;
    }
    if (KeyDown && KeyDown(key)) {
        event->accept();
        return true;
    }
    edit(event);
    // Whatever the line edit left unused stops here: the key has had its
    // handler, and the window must not see it a second time.
    event->accept();
    return true;
}

// What the line edit does with a key the filter let through.
void EditField::edit(QKeyEvent* event) {
    // Qt takes Shift+Delete for Cut, which copies a selection and deletes
    // nothing at a bare caret; here it is Delete.
    if (event->key() == Qt::Key_Delete && event->modifiers().testFlag(Qt::ShiftModifier)) {
        del();
        return;
    }
    if (clipboardKey(*event)) return;
    // Qt hands a selection made with the keyboard to the system's selection
    // clipboard where there is one; moving the caret here does not.
    if (event->matches(QKeySequence::SelectNextChar) || event->matches(QKeySequence::SelectPreviousChar)) {
        const int ahead = layoutDirection() == Qt::RightToLeft ? -1 : 1;
        cursorForward(true, event->matches(QKeySequence::SelectNextChar) ? ahead : -ahead);
        return;
    }
    if (typesText(*event)) {
        // The typed text replaces the selection; what would go past the
        // limit is refused.
        const qsizetype room = roomForTyping(0);
        if (room <= 0) return;
        if (event->text().size() > room) {
            QKeyEvent fitting(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                              event->nativeVirtualKey(), event->nativeModifiers(), event->text().left(room),
                              event->isAutoRepeat(), static_cast<quint16>(event->count()), event->device());
            QLineEdit::event(&fitting);
            return;
        }
    }
    QLineEdit::event(event);
}

// An input method's committed text is typed text too: it replaces the
// selection and the characters the method asks to replace, and what would go
// past the limit is refused.
bool EditField::inputMethod(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    const qsizetype room = roomForTyping(std::max(0, event->replacementLength()));
    if (commit.isEmpty() || commit.size() <= room) return QLineEdit::event(event);
    QInputMethodEvent fitting(event->preeditString(), event->attributes());
    fitting.setCommitString(commit.left(std::max<qsizetype>(room, 0)), event->replacementStart(),
                            event->replacementLength());
    const bool handled = QLineEdit::event(&fitting);
    event->setAccepted(fitting.isAccepted());
    return handled;
}

// How many characters the user may type now, in place of the selection and
// `replaced` further characters.
qsizetype EditField::roomForTyping(qsizetype replaced) const {
    const qsizetype kept = std::max<qsizetype>(0, text().size() - SelLength() - replaced);
    return limit_ - kept;
}

bool EditField::mouse(QMouseEvent* event) {
    if (!isEnabled()) return false;  // a disabled field reports no mouse events
    pointer_ = event->globalPosition().toPoint();
    const QPoint at = event->position().toPoint();
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // A press whose release went elsewhere ends before this one starts.
            SettlePresses();
            // In an inactive window Qt has made the field the focus widget
            // without telling it; the press handler finds it focused, as it
            // does in an active window.
            SettleFocus();
            const bool taken = MouseDown && MouseDown(at.x(), at.y());
            if (taken) {
                heldButtons_ |= event->button();
                if (!window()->isActiveWindow()) activatingPress_.start();
            }
            // Nor does the line edit see a press in the middle of a taken one.
            return taken || PressHeld();
        }
        case QEvent::MouseMove:
            return PressHeld();
        case QEvent::MouseButtonRelease:
            if (heldButtons_.testFlag(event->button())) {
                heldButtons_ &= ~Qt::MouseButtons(event->button());
                if (MouseUp) MouseUp(at.x(), at.y());
            }
            // The line edit would copy its selection to the system's
            // selection on this release, or paste that in; it has nothing
            // else to do here, with drags and input panels off.
            return true;
        default:
            return false;
    }
}

void EditField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!hasFocus()) return;
    // The focus ring: a frameless field would otherwise not show the focus.
    QPainter painter(this);
    QPen ring(palette().color(QPalette::Highlight));
    ring.setWidth(2);
    painter.setPen(ring);
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

}  // namespace ui
