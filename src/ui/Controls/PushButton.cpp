#include "ui/Controls/PushButton.h"

namespace ui {

PushButton::PushButton() {
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    setDefault(false);
    setCheckable(false);
    QPalette colours = palette();
    colours.setColor(QPalette::ButtonText, kBlack);
    setPalette(colours);
    connect(this, &QPushButton::clicked, this, [this] {
        if (Action) Action();
    });
}

}  // namespace ui
