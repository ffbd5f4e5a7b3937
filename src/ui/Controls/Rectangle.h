#pragma once

#include "ui/Controls/ControlWidget.h"

#include <QWidget>

namespace ui {

// A filled rectangle with an optional one-pixel border whose top and left
// edges and bottom and right edges may differ in colour (a bevel). Disabled,
// it shows its fill faded: that is how a parameter lamp goes dark.
class Rectangle : public ControlWidget<QWidget> {
public:
    Rectangle();

    QString Text() const override { return {}; }
    void SetText(const QString&) override {}

    QColor FillColor;
    int BorderWidth = 1;
    QColor TopLeftColor = kBlack;
    QColor BottomRightColor = kBlack;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ui
