#pragma once

#include "shared/Controls.h"

#include <QString>
#include <boost/context/detail/exception.hpp>
#include <functional>
#include <initializer_list>

namespace ui {

// The help tag of a busy button while its task runs.
inline const QString kCancelHelpTag = QStringLiteral("Click to cancel processing");

// The button that started a long task: while the task runs it shows the
// task's caption and offers itself as the cancel button; afterwards it gets
// its own caption and help tag back.
class BusyButton {
public:
    explicit BusyButton(Control& button) : button_(button) {}

    // Keeps the idle caption and help tag, then shows the busy ones.
    void Enter(const QString& busyCaption);
    // Puts the kept caption and help tag back.
    void Restore();

    bool Entered() const { return entered_; }
    bool Restored() const { return restored_; }

private:
    Control& button_;
    QString caption_;
    QString helpTag_;
    bool entered_ = false;
    bool restored_ = false;
};

// Sets the enabled state of the controls, one after the other in the order
// given.
void SetEnabled(std::initializer_list<Control*> controls, bool enabled);

// Runs the body of a worker thread. A cancel request that the task did not
// meet at one of its progress points dies with the task, so that it cannot
// stop the next one. An error that escapes the body first lets `recover` put
// the window back into a usable state, then goes on to the error report,
// named after `routine` (the thread's Run event, as WindowRoutine names it)
// when no routine inside has named it.
void RunWorker(const QString& routine, const std::function<void()>& body, const std::function<void()>& recover);

}  // namespace ui
