/*
 * Maps the mode and period fields onto a precise QTimer; Fire is both the timeout slot and a
 * direct test entry.
 */
#include "platform/Timer.h"

#include "platform/CooperativeThread.h"

namespace platform {

Timer::Timer(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Timer::Fire);
}

void Timer::SetMode(int mode) {
    mode_ = mode;
    apply();
}

void Timer::SetPeriod(int milliseconds) {
    period_ = milliseconds;
    if (mode_ != kModeOff) apply();
}

void Timer::Fire() {
    // A single shot turns itself off before the action runs, so the action may arm it again.
    if (mode_ == kModeSingle) {
        mode_ = kModeOff;
        timer_.stop();
    }
    if (action_) Guarded(action_);
}

void Timer::apply() {
    if (mode_ == kModeOff) {
        timer_.stop();
        return;
    }
    timer_.setSingleShot(mode_ == kModeSingle);
    timer_.start(period_ < 0 ? 0 : period_);
}

}  // namespace platform
