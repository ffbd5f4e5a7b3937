#include "playback/Playback.h"

#include "platform/Timer.h"
#include "shared/MainWindow.h"
#include "shared/Module1.h"

#include <QApplication>
#include <QWidget>

#include <cmath>
#include <cstdint>

namespace playback {

namespace {

constexpr int kMinute = 60000;  // ms

// Every command first lets a field being edited validate and format itself.
void clearFocus() {
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
}

}  // namespace

void Button_Play_Action() {
    clearFocus();
    if (MainWindow().Soundcard()) Sound_Stop();
    Module1.previewing = false;
    Sound_Play();
}

void Button_Stop_Action() {
    clearFocus();
    Sound_Stop();
}

void Button_Loop_Action() {
    clearFocus();
    Control& loop = MainWindow().Button_Loop();
    if (loop.Text() == "LOOP OFF") {
        loop.SetText("LOOP ON");
        Module1.loopmode = true;
    } else {
        loop.SetText("LOOP OFF");
        Module1.loopmode = false;
    }
}

void Timer1_Action() {
    MainWindowControls& window = MainWindow();
    platform::Timer& timer = window.Timer1();
    if (timer.Period() < kMinute) {
        // The sound has had its length. The stream stops by itself when its
        // queue runs out, and the feed finishes on its own.
        window.Button_Stop().SetEnabled(false);
        window.Button_Loop().SetEnabled(true);
        timer.SetMode(platform::Timer::kModeOff);
        return;
    }
    Module1.minscount += 1;
    int e = Module1.previewing ? 1 : 0;
    if (Module1.minscount == Module1.mins[e]) {
        // The minutes are counted out: wait for the remaining seconds.
        double rest = std::floor((static_cast<double>(Module1.duration[e]) - Module1.mins[e] * 60.0) * 1000);
        std::int32_t period = rest < 1 ? 0 : static_cast<std::int32_t>(rest);
        if (period == 0) period = 1;
        timer.SetPeriod(period);
    }
}

}  // namespace playback
