#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

// Turns the event loop, as the window's would, while `going()` holds, for
// at most `limitMs` (a guard against a test that would otherwise hang).
template <typename Going>
void TurnEventLoopWhile(Going&& going, int limitMs = 60000) {
    QElapsedTimer guard;
    guard.start();
    while (going() && guard.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
