#pragma once

#include "platform/CooperativeThread.h"
#include "platform/FileRef.h"
#include "shared/Module1.h"
#include "support/ScriptedDialogs.h"
#include "ui/Window1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

// Drives the real main window through its open, preview and save commands
// the way a user does, with the dialogs answered from a script: the command's
// handler runs as Qt would deliver a click, and the event loop then runs
// until the worker thread it started has ended. Needs no display of its own
// beyond the offscreen platform, and no gtest, so that end-to-end tests and
// benchmarks can share it.
class CommandDriver {
public:
    CommandDriver(Window1& window, ScriptedDialogs& dialogs) : window_(window), dialogs_(dialogs) {}

    // True while one of the window's worker threads runs.
    bool Busy() const {
        return window_.Thread_Open.IsRunning() || window_.Thread_Preview.IsRunning() ||
               window_.Thread_Save.IsRunning();
    }

    // Runs the event loop until no worker runs. False when one still runs
    // after `limitMs`, which only guards against a hang.
    bool WaitUntilIdle(int limitMs = 600000) {
        QElapsedTimer clock;
        clock.start();
        while (Busy()) {
            if (clock.elapsed() > limitMs) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        QCoreApplication::processEvents();
        return true;
    }

    // Chooses `path` in the open dialog and loads it. True when a sound is
    // loaded afterwards.
    bool Open(const QString& path) {
        dialogs_.OpenAnswers << platform::FileRef::FromQString(path);
        click(&Window1::Button_Open_Action);
        return WaitUntilIdle() && Module1.x != nullptr;
    }

    // Sets the parameters as the fields show them once validated ("150%",
    // "1000", "+5") and the algorithm.
    void SetParameters(const QString& timeFactor, const QString& cycleLength, const QString& transpose,
                       bool revised) {
        window_.EditField1().SetText(timeFactor);
        window_.EditField2().SetText(cycleLength);
        window_.EditField3().SetText(transpose);
        if (revised)
            window_.Option_Revised().SetValue(true);
        else
            window_.Option_Classic.SetValue(true);
    }

    // Previews with the current settings. True when a processed sound is
    // ready to play afterwards.
    bool Preview() {
        click(&Window1::Button_Preview_Action);
        return WaitUntilIdle() && Module1.previewing && Module1.y != nullptr;
    }

    // Saves with the current settings, choosing `path` in the save dialog.
    // True when the writer reported the file saved.
    bool Save(const QString& path) {
        const qsizetype before = dialogs_.Messages.size();
        dialogs_.SaveAnswers << platform::FileRef::FromQString(path);
        click(&Window1::Button_Save_Action);
        if (!WaitUntilIdle()) return false;
        for (qsizetype i = before; i < dialogs_.Messages.size(); ++i) {
            if (dialogs_.Messages[i].startsWith("Done! Processed file saved to...")) return true;
        }
        return false;
    }

private:
    void click(void (Window1::*action)()) {
        platform::Guarded([&] { (window_.*action)(); });
    }

    Window1& window_;
    ScriptedDialogs& dialogs_;
};
