/*
 * Paints an optional backdrop at the top left and passes presses and releases to its hooks in
 * widget coordinates. pressTaken_ ties a release to the press that MouseDown accepted.
 */
#include "ui/Controls/Canvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui {

Canvas::Canvas() {
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);  // the background is erased before drawing
}

void Canvas::SetBackdrop(const QPixmap& picture) {
    backdrop_ = picture;
    update();
}

void Canvas::paintEvent(QPaintEvent*) {
    if (backdrop_.isNull()) return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, backdrop_);
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // With no MouseDown hook the press counts as not taken, so its release is dropped.
    pressTaken_ = MouseDown ? MouseDown(at.x(), at.y()) : false;
    event->accept();
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressTaken_) return;
    pressTaken_ = false;
    const QPoint at = event->position().toPoint();
    if (MouseUp) MouseUp(at.x(), at.y());
    event->accept();
}

}  // namespace ui
