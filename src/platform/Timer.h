#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace platform {

// A periodic timer in the framework's terms: a mode (off or repeating) and a
// period in milliseconds. Setting the mode to repeating (re)starts it with the
// current period; changing the period of a running timer restarts it.
class Timer : public QObject {
    Q_OBJECT
public:
    enum Mode { kModeOff = 0, kModeSingle = 1, kModeMultiple = 2 };

    explicit Timer(QObject* parent = nullptr);

    // The handler runs on the event loop at every tick, guarded so that an
    // error goes to the error report.
    void SetAction(std::function<void()> action) { action_ = std::move(action); }

    int Mode() const { return mode_; }
    void SetMode(int mode);
    int Period() const { return period_; }
    void SetPeriod(int milliseconds);

    // Runs the action once as a tick would; tests drive timers with it.
    void Fire();

private:
    void apply();

    std::function<void()> action_;
    QTimer timer_;
    int mode_ = kModeOff;
    int period_ = 0;
};

}  // namespace platform
