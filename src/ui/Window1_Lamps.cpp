// The two lamps, the reset buttons and the algorithm options.
//
// A lamp is lit while its parameter asks for a change, and Preview and Save
// are offered only while at least one of the two does. "Asks for a change"
// is decided on the texts: a time factor of "100.0" or a transposition of
// "+0" differs from the default text and so counts, though it reads as the
// default value.
#include "platform/NumberText.h"
#include "shared/ParameterText.h"
#include "ui/Window1.h"

namespace {

// A usable number within the range that differs from the default text.
bool isActive(const QString& fieldText, const QString& number, const QString& defaultText, double low,
              double high) {
    if (fieldText.isEmpty() || !platform::IsNumeric(number)) return false;
    const double value = platform::TextToNumber(number);
    if (value < low || value > high) return false;
    return number != defaultText;
}

}  // namespace

void Window1::EditField1_TextChange() {
    const QString text = EditField1().Text();
    if (isActive(text, WithoutFirstPercent(text), DefTimeFactor, 25, 2000)) {
        Rectangle2.SetEnabled(true);
        if (Soundcard()) Button_Preview().SetEnabled(true);
        Button_Save().SetEnabled(true);
        return;
    }
    Rectangle2.SetEnabled(false);
    // Only a transposition at its very default text withdraws the commands;
    // one in the middle of an edit leaves them as they are.
    if (EditField3().Text() == DefTranspose) {
        if (Soundcard()) Button_Preview().SetEnabled(false);
        Button_Save().SetEnabled(false);
    }
}

void Window1::EditField3_TextChange() {
    const QString text = EditField3().Text();
    if (isActive(text, text, DefTranspose, -24, 24)) {
        Rectangle3.SetEnabled(true);
        if (Soundcard()) Button_Preview().SetEnabled(true);
        Button_Save().SetEnabled(true);
        return;
    }
    Rectangle3.SetEnabled(false);
    if (WithoutFirstPercent(EditField1().Text()) == DefTimeFactor) {
        if (Soundcard()) Button_Preview().SetEnabled(false);
        Button_Save().SetEnabled(false);
    }
}

namespace {

// A reset goes through the field's own focus handlers, so that a field being
// edited elsewhere is formatted first and the reset text leaves formatted.
void resetField(Window1& window, ui::EditField& field, const QString& defaultText) {
    field.GiveFocus();
    field.SetText(defaultText);
    field.SetSelStart(static_cast<int>(field.Text().size()));
    window.ClearKeyboardFocus();
}

}  // namespace

void Window1::Button_ResetTimeFactor_Action() { resetField(*this, EditField1(), DefTimeFactor); }
void Window1::Button_ResetCycleLength_Action() { resetField(*this, EditField2(), DefCycleLength); }
void Window1::Button_ResetTranspose_Action() { resetField(*this, EditField3(), DefTranspose); }

void Window1::Option_Revised_Action() { ClearKeyboardFocus(); }

void Window1::Option_Classic_Action() {
    // CLASSIC works in whole percents: the decimals are dropped, not rounded.
    ui::EditField& field = EditField1();
    const QString text = field.Text();
    const auto point = text.indexOf('.');
    if (point >= 0) field.SetText(text.left(point) + "%");
    ClearKeyboardFocus();
}
