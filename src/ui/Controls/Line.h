#pragma once

#include "ui/Controls/ControlWidget.h"

#include <QWidget>

namespace ui {

// A one-pixel black line between two points of the window, both ends drawn.
class Line : public ControlWidget<QWidget> {
public:
    Line();

    QString Text() const override { return {}; }
    void SetText(const QString&) override {}

    // Sets the end points in the window's content coordinates.
    void SetEnds(QWidget& window, int x1, int y1, int x2, int y2);

    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ui
