#include "ui/Controls/PushButton.h"

namespace ui {

PushButton::PushButton() {
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    setDefault(false);
    setCheckable(false);
    // Black captions while enabled; a disabled button keeps the platform's
    // disabled text colour, so that a command that is off looks off.
    QPalette colours = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        colours.setColor(group, QPalette::ButtonText, kBlack);
    setPalette(colours);
    connect(this, &QPushButton::clicked, this, [this] {
        if (Action) Action();
    });
}

}  // namespace ui
