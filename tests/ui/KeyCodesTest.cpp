/*
 * Checks ui::KeyText, which turns a key, its modifiers and the text the platform typed into the
 * character code the key handlers compare against, and ui::IsModifierKey, which picks out keys
 * that only modify others. Named keys such as the arrows, Enter and shift-tab give fixed codes
 * whatever text came with them, printable keys give their text, Ctrl with a letter gives the
 * letter rather than the typed control character, and a function key gives an empty string.
 */
#include "ui/KeyCodes.h"

#include <gtest/gtest.h>

namespace {
// One row of the table: a label for failure messages, the key and modifiers as Qt reports them,
// the platform's typed text, and the code KeyText must return.
struct KeyCase {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString typed;
    QString expected;
};
}  // namespace

TEST(KeyText, GivesTheCharacterCodesTheHandlersJudgeKeysBy) {
    // An empty text, for keys the platform types nothing for; the result must then come from the
    // key alone, as shift-tab yielding code 9 shows.
    const QString none;
    const KeyCase cases[] = {
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", QString(QChar(8))},
        {"tab", Qt::Key_Tab, Qt::NoModifier, "\t", QString(QChar(9))},
        {"shift-tab", Qt::Key_Backtab, Qt::ShiftModifier, none, QString(QChar(9))},
        {"return", Qt::Key_Return, Qt::NoModifier, "\r", QString(QChar(13))},
        {"enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", QString(QChar(3))},
        {"escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", QString(QChar(27))},
        {"left", Qt::Key_Left, Qt::NoModifier, none, QString(QChar(28))},
        {"right", Qt::Key_Right, Qt::NoModifier, none, QString(QChar(29))},
        {"up", Qt::Key_Up, Qt::NoModifier, none, QString(QChar(30))},
        {"down", Qt::Key_Down, Qt::NoModifier, none, QString(QChar(31))},
        {"delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", QString(QChar(127))},
        {"digit", Qt::Key_5, Qt::NoModifier, "5", "5"},
        {"keypad digit", Qt::Key_7, Qt::KeypadModifier, "7", "7"},
        {"point", Qt::Key_Period, Qt::NoModifier, ".", "."},
        {"minus", Qt::Key_Minus, Qt::NoModifier, "-", "-"},
        {"plus", Qt::Key_Plus, Qt::ShiftModifier, "+", "+"},
        {"letter", Qt::Key_A, Qt::NoModifier, "a", "a"},
        {"shifted letter", Qt::Key_A, Qt::ShiftModifier, "A", "A"},
        {"percent", Qt::Key_Percent, Qt::ShiftModifier, "%", "%"},
        {"space", Qt::Key_Space, Qt::NoModifier, " ", " "},
        {"ctrl-e with a control character", Qt::Key_E, Qt::ControlModifier, "\x05", "e"},
        {"ctrl-shift-e", Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier, "\x05", "E"},
        {"ctrl-1", Qt::Key_1, Qt::ControlModifier, "1", "1"},
        {"ctrl-tab", Qt::Key_Tab, Qt::ControlModifier, "\t", QString(QChar(9))},
        {"function key", Qt::Key_F5, Qt::NoModifier, none, ""},
    };
    // Each row is independent; KeyText is called fresh with no state carried between rows.
    for (const KeyCase& c : cases) {
        // Without the trace a failure would only name the shared line below, not which key broke.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ui::KeyText(c.key, c.modifiers, c.typed), c.expected);
    }
}

// Shift, Control, Alt, Meta and Caps Lock count as modifier keys; ordinary keys, Tab and Escape
// included, do not.
TEST(KeyText, ModifierKeysAloneReachNoHandler) {
    for (int key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta, Qt::Key_CapsLock})
        EXPECT_TRUE(ui::IsModifierKey(key));
    for (int key : {Qt::Key_A, Qt::Key_Tab, Qt::Key_Escape}) EXPECT_FALSE(ui::IsModifierKey(key));
}
