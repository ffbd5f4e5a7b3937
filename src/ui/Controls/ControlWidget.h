#pragma once

#include "shared/Controls.h"

#include <QColor>
#include <QFont>
#include <QWidget>

namespace ui {

// Colours of the window's design: the dark blue of the panels and fields and
// the light blue of the texts on them.
inline const QColor kDarkBlue{0, 0, 192};
inline const QColor kLightBlue{192, 192, 255};
inline const QColor kBlack{0, 0, 0};

// The platform's system font at a size in the design's points (one point to
// the pixel), plain or bold.
QFont SystemFont(int points, bool bold = false);

// A colour as a disabled control shows it: the same hue, faded, so that a
// dimmed lamp or an inactive panel still reads as what it is.
QColor Dimmed(const QColor& colour);

// A Qt widget that is also one of the window's controls: the enabled state,
// the help tag (tool tip) and a name. Enabled() is the control's own state,
// so a text inside a disabled panel still counts as enabled, as it does in
// the window's design; Qt draws it inactive with its panel.
template <typename W>
class ControlWidget : public W, public Control {
public:
    ControlWidget() : W(nullptr) {}

    bool Enabled() const override { return !this->testAttribute(Qt::WA_ForceDisabled); }
    void SetEnabled(bool enabled) override { this->setEnabled(enabled); }
    QString HelpTag() const override { return this->toolTip(); }
    void SetHelpTag(const QString& tag) override { this->setToolTip(tag); }
};

// Places a control at a position given in the window's content coordinates,
// whatever its parent: the design gives every position that way.
void PlaceInWindow(QWidget& control, QWidget& window, int left, int top, int width, int height);

}  // namespace ui
