/*
 * Sets up a plain, non-interactive label that keeps the program's text apart from the shown copy,
 * whose carriage returns become line feeds.
 */
#include "ui/Controls/StaticText.h"

namespace ui {

StaticText::StaticText() {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    setContentsMargins(0, 0, 0, 0);
    setMargin(0);
    setIndent(0);
    SetTextColour(kBlack);
}

void StaticText::SetText(const QString& text) {
    text_ = text;
    QString shown = text;
    // Pairs are replaced first so that each CR LF becomes one break, not two. For example,
    // "a\r\nb" shows as two lines.
    shown.replace("\r\n", "\n").replace('\r', '\n');
    setText(shown);
}

void StaticText::SetTextColour(const QColor& colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::Active, QPalette::WindowText, colour);
    colours.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    colours.setColor(QPalette::Disabled, QPalette::WindowText, Dimmed(colour));
    setPalette(colours);
}

}  // namespace ui
