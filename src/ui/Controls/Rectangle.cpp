/*
 * Fills the widget, faded while disabled, then draws a bevelled border.
 */
#include "ui/Controls/Rectangle.h"

#include <QPainter>

namespace ui {

Rectangle::Rectangle() { setFocusPolicy(Qt::NoFocus); }

void Rectangle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), isEnabled() ? FillColor : Dimmed(FillColor));
    // Any positive width draws the same one-pixel border. Bottom and right are drawn last, over
    // the corners they share with top and left.
    if (BorderWidth <= 0) return;
    const int right = width() - 1;
    const int bottom = height() - 1;
    painter.setPen(TopLeftColor);
    painter.drawLine(0, 0, right, 0);
    painter.drawLine(0, 0, 0, bottom);
    painter.setPen(BottomRightColor);
    painter.drawLine(0, bottom, right, bottom);
    painter.drawLine(right, 0, right, bottom);
}

}  // namespace ui
