/*
 * Draws a one-pixel line between window points. The widget covers the ends' bounding box, and the
 * ends are shifted by its position.
 */
#include "ui/Controls/Line.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace ui {

Line::Line() {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Line::SetEnds(QWidget& window, int x1, int y1, int x2, int y2) {
    X1 = x1;
    Y1 = y1;
    X2 = x2;
    Y2 = y2;
    // Each extent gets one more pixel so both ends fit. For example, ends (10,5) and (4,5) give a
    // 7-by-1 box at (4,5).
    PlaceInWindow(*this, window, std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1,
                  std::abs(y2 - y1) + 1);
}

void Line::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(kBlack);
    const QPoint origin = pos();
    painter.drawLine(X1 - origin.x(), Y1 - origin.y(), X2 - origin.x(), Y2 - origin.y());
}

}  // namespace ui
