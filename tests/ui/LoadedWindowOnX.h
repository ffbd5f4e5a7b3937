#pragma once

#include "CommandsFixture.h"
#include "support/OtherXClient.h"
#include "support/XDisplay.h"

#include <functional>

// The real window on an X display with a short sound loaded, and another
// client of the same server that gives the program real input through it:
// the pointer, its buttons, keys and the input focus.
class LoadedWindowOnX : public CommandsTest {
protected:
    void SetUp() override {
        if (!OnXDisplay()) GTEST_SKIP() << kNeedsXDisplay;
        CommandsTest::SetUp();
        ASSERT_TRUE(other.Connected());
        ASSERT_TRUE(driver->Open(ShortWav()));
        ASSERT_EQ(w().EditField1().Text(), "100%");
    }

    // Waits for what the program does with input it has been given; the
    // time is only a bound for a failure.
    static bool until(const std::function<bool()>& condition) { return QTest::qWaitFor(condition); }

    static QPoint centreOf(const QWidget& widget) { return widget.mapToGlobal(widget.rect().center()); }

    OtherXClient other;
};
