#include "ui/Controls/EditField.h"

#include "ui/KeyCodes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ui {

namespace {
// Activation changes and pop-ups move Qt's focus without the user or the
// program moving it.
bool windowOnlyReason(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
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

void EditField::SettleLostFocus() {
    if (!focused_ || hasFocus()) return;
    focused_ = false;
    if (LostFocus) LostFocus();
}

bool EditField::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            return keyPress(static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn: {
            const bool handled = QLineEdit::event(event);
            if (!windowOnlyReason(static_cast<QFocusEvent*>(event)->reason()) && !focused_) {
                focused_ = true;
                if (GotFocus) GotFocus();
            }
            return handled;
        }
        case QEvent::FocusOut: {
            const bool handled = QLineEdit::event(event);
            if (!windowOnlyReason(static_cast<QFocusEvent*>(event)->reason()) && focused_) {
                focused_ = false;
                if (LostFocus) LostFocus();
            }
            return handled;
        }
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
    QLineEdit::event(event);
    // Whatever the line edit left unused stops here: the key has had its
    // handler, and the window must not see it a second time.
    event->accept();
    return true;
}

bool EditField::mouse(QMouseEvent* event) {
    if (!isEnabled()) return false;  // a disabled field reports no mouse events
    pointer_ = event->globalPosition().toPoint();
    const QPoint at = event->position().toPoint();
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            pressTaken_ = MouseDown ? MouseDown(at.x(), at.y()) : false;
            return pressTaken_;
        case QEvent::MouseMove:
            return pressTaken_;
        case QEvent::MouseButtonRelease:
            if (!pressTaken_) return false;
            pressTaken_ = false;
            if (MouseUp) MouseUp(at.x(), at.y());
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
