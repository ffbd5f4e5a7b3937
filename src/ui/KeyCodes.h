#pragma once

#include <QString>
#include <Qt>

namespace ui {

// The character codes the key handlers judge keys by, for keys that type no
// character of their own.
namespace key_code {
inline constexpr char16_t kHome = 1;
inline constexpr char16_t kEnter = 3;
inline constexpr char16_t kEnd = 4;
inline constexpr char16_t kHelp = 5;
inline constexpr char16_t kBackspace = 8;
inline constexpr char16_t kTab = 9;
inline constexpr char16_t kPageUp = 11;
inline constexpr char16_t kPageDown = 12;
inline constexpr char16_t kReturn = 13;
inline constexpr char16_t kEscape = 27;
inline constexpr char16_t kLeft = 28;
inline constexpr char16_t kRight = 29;
inline constexpr char16_t kUp = 30;
inline constexpr char16_t kDown = 31;
inline constexpr char16_t kDelete = 127;
}  // namespace key_code

// True for a key that is only a modifier (Shift, Ctrl, Alt, Meta, Caps Lock):
// it reaches no key handler.
bool IsModifierKey(int qtKey);

// The key as the handlers receive it: one character. Editing and movement
// keys give their codes above; a printable key gives the character it types.
// With Ctrl held the typed text is a control character on some platforms,
// so the character is taken from the key itself: a letter in lower case, or
// upper case when Shift is held too. A key with no character gives the
// empty text.
QString KeyText(int qtKey, Qt::KeyboardModifiers modifiers, const QString& typedText);

}  // namespace ui
