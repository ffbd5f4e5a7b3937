/*
 * Turns a Qt key press into the one-character text that the window's key handlers compare against
 * the key_code constants. Editing and movement keys map straight to their codes. A Ctrl+letter is
 * rebuilt from the key value. Otherwise the typed text wins, with the key value as a fallback for
 * the ASCII range.
 */
#include "ui/KeyCodes.h"

namespace ui {

namespace {
QString single(char16_t code) { return QString(QChar(code)); }

// Judges only the first character: anything below 32, and 127, counts as a control character.
// Empty text is not printable.
bool printable(const QString& text) {
    if (text.isEmpty()) return false;
    const char16_t c = text.at(0).unicode();
    return c >= 32 && c != 127;
}
}  // namespace

bool IsModifierKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
            return true;
        default:
            return false;
    }
}

QString KeyText(int qtKey, Qt::KeyboardModifiers modifiers, const QString& typedText) {
    using namespace key_code;
    switch (qtKey) {
        case Qt::Key_Backspace: return single(kBackspace);
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return single(kTab);
        case Qt::Key_Return: return single(kReturn);
        case Qt::Key_Enter: return single(kEnter);
        case Qt::Key_Escape: return single(kEscape);
        case Qt::Key_Left: return single(kLeft);
        case Qt::Key_Right: return single(kRight);
        case Qt::Key_Up: return single(kUp);
        case Qt::Key_Down: return single(kDown);
        case Qt::Key_Delete: return single(kDelete);
        case Qt::Key_Home: return single(kHome);
        case Qt::Key_End: return single(kEnd);
        case Qt::Key_PageUp: return single(kPageUp);
        case Qt::Key_PageDown: return single(kPageDown);
        case Qt::Key_Help: return single(kHelp);
        default: break;
    }
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    // The values of Qt::Key_A to Key_Z equal ASCII 'A' to 'Z', so adding 32 lowers the letter:
    // Key_C (67) gives 'c' (99), or 'C' when Shift is held.
    if (control && qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        const char16_t upper = static_cast<char16_t>(qtKey);
        return single(modifiers.testFlag(Qt::ShiftModifier) ? upper : static_cast<char16_t>(upper + 32));
    }
    // Without Ctrl, the typed text is taken first, so it follows the keyboard layout and gives
    // shifted symbols as they were typed.
    if (!control && printable(typedText)) return typedText;
    // Key_Space to Key_AsciiTilde are 32 to 126, where Qt's key values equal ASCII. This is
    // reached with Ctrl held on a non-letter key, or when the typed text was not printable.
    if (qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde) {
        char16_t c = static_cast<char16_t>(qtKey);
        if (c >= u'A' && c <= u'Z' && !modifiers.testFlag(Qt::ShiftModifier)) c = static_cast<char16_t>(c + 32);
        return single(c);
    }
    // A key outside that range still gives its typed text when Ctrl is held, if that text is
    // printable.
    if (printable(typedText)) return typedText;
    return QString();
}

}  // namespace ui
