#include "ui/Controls/RadioButton.h"

#include <QStyle>
#include <QStyleOptionButton>

namespace ui {

RadioButton::RadioButton() {
    setFocusPolicy(Qt::NoFocus);
    setAutoExclusive(true);
    connect(this, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected && Action) Action();
    });
}

void RadioButton::SetText(const QString& caption) {
    setText(caption);
    FitCaption();
}

void RadioButton::FitCaption() {
    // The captions were laid out for a narrower system font than most
    // desktops have: rather than cut the caption off, the text is narrowed
    // until it fits the button's width.
    QFont font = this->font();
    font.setStretch(QFont::Unstretched);
    QStyleOptionButton option;
    initStyleOption(&option);
    const int indicator = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &option, this) +
                          style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option, this);
    const int room = width() - indicator - 2;
    for (int stretch = 100; stretch > 50; stretch -= 2) {
        font.setStretch(stretch == 100 ? int(QFont::Unstretched) : stretch);
        if (QFontMetrics(font).horizontalAdvance(text()) <= room) break;
    }
    setFont(font);
}

}  // namespace ui
