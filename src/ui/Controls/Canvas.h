#pragma once

#include "ui/Controls/ControlWidget.h"

#include <QPixmap>
#include <QWidget>
#include <functional>

namespace ui {

// A canvas showing a backdrop picture (none: the background only). A press
// goes to MouseDown; when that answers True, the release that ends the same
// press goes to MouseUp, wherever the pointer then is.
class Canvas : public ControlWidget<QWidget> {
public:
    Canvas();

    QString Text() const override { return {}; }
    void SetText(const QString&) override {}

    void SetBackdrop(const QPixmap& picture);
    const QPixmap& Backdrop() const { return backdrop_; }

    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap backdrop_;
    bool pressTaken_ = false;
};

}  // namespace ui
