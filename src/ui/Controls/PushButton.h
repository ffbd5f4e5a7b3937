#pragma once

#include "ui/Controls/ControlWidget.h"

#include <QPushButton>
#include <functional>

namespace ui {

// A plain push button that never takes the keyboard focus and reports a
// click through its Action hook.
class PushButton : public ControlWidget<QPushButton> {
public:
    PushButton();

    std::function<void()> Action;

    QString Text() const override { return text(); }
    void SetText(const QString& caption) override { setText(caption); }
};

}  // namespace ui
