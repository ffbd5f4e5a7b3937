/*
 * Tests Timer, which only fires while Qt events are processed. spin keeps the event loop turning
 * for a given time. The tests check that Off never fires, that Multiple repeats until switched
 * off, that Single fires once and returns to Off, and that Fire runs the action directly.
 */
#include "platform/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using platform::Timer;

namespace {
// spin busy-waits while handing the event loop slices of at most 2 ms, so due timers get to fire.
void spin(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}
}  // namespace

TEST(Timer, RepeatingTimerFiresUntilSwitchedOff) {
    Timer timer;
    int ticks = 0;
    timer.SetAction([&] { ++ticks; });
    EXPECT_EQ(timer.Mode(), Timer::kModeOff);
    timer.SetPeriod(5);
    spin(30);
    EXPECT_EQ(ticks, 0) << "a timer that is off never fires";
    timer.SetMode(Timer::kModeMultiple);
    spin(60);
    // 60 ms at a 5 ms period leaves room for about 12 ticks; the test asks for only 3.
    EXPECT_GE(ticks, 3);
    timer.SetMode(Timer::kModeOff);
    int stopped = ticks;
    spin(30);
    EXPECT_EQ(ticks, stopped);
}

TEST(Timer, SingleModeFiresOnceAndTurnsItselfOff) {
    Timer timer;
    int ticks = 0;
    timer.SetAction([&] { ++ticks; });
    timer.SetPeriod(1);
    timer.SetMode(Timer::kModeSingle);
    spin(30);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer.Mode(), Timer::kModeOff);
}

TEST(Timer, FireRunsTheActionByHand) {
    Timer timer;
    int ticks = 0;
    timer.SetAction([&] { ++ticks; });
    timer.Fire();
    EXPECT_EQ(ticks, 1);
}
