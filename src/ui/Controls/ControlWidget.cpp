#include "ui/Controls/ControlWidget.h"

#include <QApplication>

namespace ui {

QFont SystemFont(int points, bool bold) {
    QFont font = QApplication::font();
    // The window was designed in points of 1/72 inch on a 72-dpi screen, one
    // point to the pixel: a 16-point field text fills its 18-pixel field.
    // Qt's points follow the screen's dpi (96 here), which would make every
    // text a third larger than its place; so the size is set in pixels.
    font.setPixelSize(points);
    font.setBold(bold);
    font.setItalic(false);
    font.setUnderline(false);
    return font;
}

QColor Dimmed(const QColor& colour) {
    QColor faded = colour;
    faded.setAlpha(110);
    return faded;
}

void PlaceInWindow(QWidget& control, QWidget& window, int left, int top, int width, int height) {
    QWidget* parent = control.parentWidget();
    QPoint origin = (parent == nullptr || parent == &window) ? QPoint(0, 0) : parent->mapTo(&window, QPoint(0, 0));
    control.setGeometry(left - origin.x(), top - origin.y(), width, height);
}

}  // namespace ui
