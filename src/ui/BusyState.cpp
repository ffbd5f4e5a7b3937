/*
 * Swaps a busy button's idle caption and help tag for busy ones and puts them back, switches
 * groups of controls on or off, and runs a worker body inside a named platform routine. After the
 * body ends, normally or by an ordinary error, the shared cancel flag is cleared.
 */
#include "ui/BusyState.h"

#include "platform/RoutineGuard.h"
#include "shared/Module1.h"

namespace ui {

void BusyButton::Enter(const QString& busyCaption) {
    caption_ = button_.Text();
    helpTag_ = button_.HelpTag();
    button_.SetText(busyCaption);
    button_.SetHelpTag(kCancelHelpTag);
    entered_ = true;
    restored_ = false;
}

// Writes back whatever Enter kept, so Enter must have run first.
void BusyButton::Restore() {
    button_.SetText(caption_);
    button_.SetHelpTag(helpTag_);
    restored_ = true;
}

void SetEnabled(std::initializer_list<Control*> controls, bool enabled) {
    for (Control* control : controls) control->SetEnabled(enabled);
}

void RunWorker(const QString& routine, const std::function<void()>& body, const std::function<void()>& recover) {
    platform::InRoutine(routine, [&] {
        try {
            body();
        } catch (const boost::context::detail::forced_unwind&) {
            // The window is going away with its suspended worker: nothing to restore.
            throw;
        } catch (...) {
            // The flag is cleared before recover runs, so a stale cancel cannot stop the next
            // task. The error is then rethrown.
            Module1.canceltask = false;
            recover();
            throw;
        }
        Module1.canceltask = false;
    });
}

}  // namespace ui
