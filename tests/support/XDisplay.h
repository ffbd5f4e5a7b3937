#pragma once

#include <QGuiApplication>

// Some tests need a real X display: window activation, the focus moving
// between programs, the X selection. Their test suites' names end in "OnX";
// scripts/test runs those suites on a virtual X display (Xvfb) and fails if
// one of them skips itself there. Elsewhere they skip themselves; to run them
// by hand:
//   xvfb-run -a env QT_QPA_PLATFORM=xcb build/tests/test_ui --gtest_filter='*OnX.*'
inline bool OnXDisplay() { return QGuiApplication::platformName() == "xcb"; }

inline constexpr const char* kNeedsXDisplay = "needs an X display: run under xvfb-run";
