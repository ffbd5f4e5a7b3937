#pragma once

#include "ui/Controls/ControlWidget.h"

#include <QLabel>

namespace ui {

// A static text that cannot be selected. Its text is kept as the program set
// it, line breaks as carriage returns included; the label shows each
// carriage return as a new line.
class StaticText : public ControlWidget<QLabel> {
public:
    StaticText();

    QString Text() const override { return text_; }
    void SetText(const QString& text) override;

    // The colour of the text; a disabled text shows it faded.
    void SetTextColour(const QColor& colour);

private:
    QString text_;
};

}  // namespace ui
