// The Command-key shortcuts of the window.
//
// Every command of the window has one: the shortcut does what a click on its
// control does, and only while that control is enabled, so the busy state,
// the lamps and playback govern the keys exactly as they govern the buttons.
#include "platform/RoutineGuard.h"
#include "shared/Module1.h"
#include "shared/RoutineNames.h"
#include "ui/KeyCodes.h"
#include "ui/Window1.h"

#include <QGuiApplication>

namespace {

// The Command key as the keyboard holds it now, not as the key event says:
// Ctrl here, Command on macOS.
bool commandKeyDown() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

// A click on a push button, if it is enabled: its Action handler runs as the
// routine `routine`.
void clickIfEnabled(const Control& button, const char* routine, void (Window1::*action)(), Window1& window) {
    if (button.Enabled()) platform::InRoutine(WindowRoutine(routine), [&] { (window.*action)(); });
}

}  // namespace

bool Window1::Event_KeyDown(const QString& key) {
    const std::int16_t c = key.isEmpty() ? std::int16_t{0} : static_cast<std::int16_t>(key.at(0).unicode());

    if (!commandKeyDown()) {
        // A parameter field being edited has its own key filter.
        if (const QWidget* focused = focusWidget(); focused && focused->objectName().left(9) == "EditField")
            return false;
        // Elsewhere Tab would only wander off into the fields.
        return c == ui::key_code::kTab;
    }

    switch (c) {
        case u'e':
            // While a file loads, Open is its cancel button; while a preview
            // or save runs, nothing may replace the sound under it.
            if (Thread_Open.IsRunning()) {
                Module1.canceltask = true;
            } else if (!Thread_Preview.IsRunning() && !Thread_Save.IsRunning()) {
                platform::InRoutine(WindowRoutine("Button_Open_Action"), [this] { Button_Open_Action(); });
            }
            break;
        case u'r':
            // Selecting the option delivers its Action, as a click does.
            if (Option_Revised().Enabled()) Option_Revised().SetValue(true);
            break;
        case u'c':
            if (Option_Classic.Enabled()) Option_Classic.SetValue(true);
            break;
        case u'1': EditField1().GiveFocus(Qt::ShortcutFocusReason); break;
        case u'2': EditField2().GiveFocus(Qt::ShortcutFocusReason); break;
        case u'3': EditField3().GiveFocus(Qt::ShortcutFocusReason); break;
        case u'4':
            clickIfEnabled(Button_ResetTimeFactor, "Button_ResetTimeFactor_Action",
                           &Window1::Button_ResetTimeFactor_Action, *this);
            break;
        case u'5':
            clickIfEnabled(Button_ResetCycleLength, "Button_ResetCycleLength_Action",
                           &Window1::Button_ResetCycleLength_Action, *this);
            break;
        case u'6':
            clickIfEnabled(Button_ResetTranspose, "Button_ResetTranspose_Action",
                           &Window1::Button_ResetTranspose_Action, *this);
            break;
        case u'l': clickIfEnabled(Button_Play(), "Button_Play_Action", &Window1::Button_Play_Action, *this); break;
        case u't': clickIfEnabled(Button_Stop(), "Button_Stop_Action", &Window1::Button_Stop_Action, *this); break;
        case u'o': clickIfEnabled(Button_Loop(), "Button_Loop_Action", &Window1::Button_Loop_Action, *this); break;
        case u'p':
            clickIfEnabled(Button_Preview(), "Button_Preview_Action", &Window1::Button_Preview_Action, *this);
            break;
        case u's': clickIfEnabled(Button_Save(), "Button_Save_Action", &Window1::Button_Save_Action, *this); break;
        default: break;
    }
    // A shortcut leaves the key to whatever handles it next, acted on or not.
    return false;
}
