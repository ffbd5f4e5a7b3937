// Focus, keys, validation and format of the three parameter fields.
//
// A field shows its parameter in a displayed form ("150%", "1000", "+5");
// while it has the focus the decoration is off, and the key filters let
// through only what can make a number of that field. When the field loses
// the focus its text is checked and formatted again. Apart from the "%" and
// the "+", nothing is normalised: "0150%", "150.50%" and "-0" stay as typed,
// because the readers of these texts compare them as texts.
#include "platform/NumberText.h"
#include "ui/KeyCodes.h"
#include "ui/Window1.h"

#include <QStringList>

namespace {

using namespace ui::key_code;

// The character code a key filter judges a key by; a key without a
// character counts as code 0, which no field accepts.
char16_t codeOf(const QString& key) { return key.isEmpty() ? char16_t(0) : key.at(0).unicode(); }

bool isDigit(char16_t code) { return code >= u'0' && code <= u'9'; }

// Keys every field lets through: digits and the editing and movement keys.
bool isCommonKey(char16_t code) {
    return isDigit(code) || code == kBackspace || code == kTab || code == kDelete ||
           (code >= kLeft && code <= kDown);
}

QString withoutFirst(QString text, QChar c) {
    const auto at = text.indexOf(c);
    if (at >= 0) text.remove(at, 1);
    return text;
}

// What a field does with a key it does not accept: Return leaves the field
// (so that its text is checked and formatted), Escape brings back the text
// it held when it got the focus, and anything else is swallowed.
bool refusedKey(Window1& window, ui::EditField& field, char16_t code, const QString& undo) {
    if (code == kReturn) {
        window.ClearKeyboardFocus();
        return false;
    }
    if (code == kEscape) {
        field.SetText(undo);
        field.SetSelStart(static_cast<int>(undo.size()));
        return true;
    }
    return true;
}

// Taking the focus selects the whole text, so that typing replaces it.
void selectAll(ui::EditField& field) {
    field.SetSelStart(0);
    field.SetSelLength(static_cast<int>(field.Text().size()));
}

}  // namespace

// Time factor.

void Window1::EditField1_GotFocus() {
    ui::EditField& field = EditField1();
    field.SetText(withoutFirst(field.Text(), '%'));
    selectAll(field);
    UndoTimeFactor = field.Text();
}

bool Window1::EditField1_KeyDown(const QString& key) {
    ui::EditField& field = EditField1();
    const char16_t code = codeOf(key);
    if (code == u'.') {
        // One decimal point at most, never as the first character, and none
        // under CLASSIC, which works in whole percents.
        const QString text = field.Text();
        return text.contains('.') || text.isEmpty() || Option_Classic.Value();
    }
    if (isCommonKey(code)) return false;
    return refusedKey(*this, field, code, UndoTimeFactor);
}

void Window1::EditField1_LostFocus() {
    ui::EditField& field = EditField1();
    if (field.Text().isEmpty() || !platform::IsNumeric(withoutFirst(field.Text(), '%'))) field.SetText(DefTimeFactor);
    if (platform::TextToNumber(field.Text()) == 0) field.SetText(DefTimeFactor);
    if (platform::TextToNumber(field.Text()) < 25) field.SetText("25");
    if (platform::TextToNumber(field.Text()) > 2000) field.SetText("2000");
    // At most two decimals, cut rather than rounded; a point with nothing
    // after it goes.
    const QStringList pieces = field.Text().split('.');
    if (pieces.size() > 1) {
        if (pieces.at(1).isEmpty())
            field.SetText(pieces.at(0));
        else
            field.SetText(pieces.at(0) + "." + pieces.at(1).left(2));
    }
    if (!field.Text().endsWith('%')) field.SetText(field.Text() + "%");
}

// Cycle length.

void Window1::EditField2_GotFocus() {
    ui::EditField& field = EditField2();
    selectAll(field);
    UndoCycleLength = field.Text();
}

bool Window1::EditField2_KeyDown(const QString& key) {
    const char16_t code = codeOf(key);
    if (isCommonKey(code)) return false;
    return refusedKey(*this, EditField2(), code, UndoCycleLength);
}

void Window1::EditField2_LostFocus() {
    ui::EditField& field = EditField2();
    if (field.Text().isEmpty() || !platform::IsNumeric(field.Text())) field.SetText(DefCycleLength);
    if (platform::TextToNumber(field.Text()) == 0) field.SetText(DefCycleLength);
    if (platform::TextToNumber(field.Text()) < 20) field.SetText("20");
    if (platform::TextToNumber(field.Text()) > 2000) field.SetText("2000");
}

// Transposition.

void Window1::EditField3_GotFocus() {
    ui::EditField& field = EditField3();
    field.SetText(withoutFirst(field.Text(), '+'));
    selectAll(field);
    UndoTranspose = field.Text();
}

bool Window1::EditField3_KeyDown(const QString& key) {
    ui::EditField& field = EditField3();
    const char16_t code = codeOf(key);
    const bool sign = code == u'+' || code == u'-';
    if (!isCommonKey(code) && !sign) return refusedKey(*this, field, code, UndoTranspose);

    // Typed over a selection, any accepted key replaces it; the check on
    // leaving the field clamps whatever that makes.
    if (field.SelLength() > 0) return false;
    const QString text = field.Text();
    // The default "0" takes no second zero.
    if (code == u'0' && text == DefTranspose) return true;
    const bool signed_ = text.startsWith('-') || text.startsWith('+');
    // One sign, in front only.
    if (sign) return field.SelStart() > 0 || text.contains('-') || text.contains('+');
    // Nothing in front of the sign, and two digits at most without one.
    if (isDigit(code) && signed_ && field.SelStart() == 0) return true;
    if (isDigit(code) && !signed_ && text.size() == 2) return true;
    return false;
}

void Window1::EditField3_LostFocus() {
    ui::EditField& field = EditField3();
    if (field.Text().isEmpty() || !platform::IsNumeric(field.Text())) field.SetText(DefTranspose);
    if (platform::TextToNumber(field.Text()) < -24) field.SetText("-24");
    if (platform::TextToNumber(field.Text()) > 24) field.SetText("24");
    const QString text = field.Text();
    if (!text.startsWith('+') && !text.startsWith('-') && platform::TextToNumber(text) != 0)
        field.SetText("+" + text);
}
