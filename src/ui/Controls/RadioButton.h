#pragma once

#include "ui/Controls/ControlWidget.h"

#include <QRadioButton>
#include <functional>

namespace ui {

// A radio button; the buttons of one parent form one group. It stays out of
// the keyboard focus. Action runs whenever the button becomes the selected
// one, by a click or set by the program.
class RadioButton : public ControlWidget<QRadioButton> {
public:
    RadioButton();

    std::function<void()> Action;

    QString Text() const override { return text(); }
    void SetText(const QString& caption) override;
    bool Value() const override { return isChecked(); }
    void SetValue(bool selected) override { setChecked(selected); }

    // Narrows the caption's font, if need be, so that it fits the width.
    void FitCaption();
};

}  // namespace ui
