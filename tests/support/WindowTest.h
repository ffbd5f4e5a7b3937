#pragma once

#include "shared/Module1.h"
#include "support/ScriptedDialogs.h"
#include "ui/Window1.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A test on the real main window: fresh shared state, scripted dialogs, and a
// Window1 built, shown and active on the offscreen platform (so that focus
// events arrive), with its activation already handled.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Module1_Reset();
        dialogs = ScriptedDialogs::Install();
        window = std::make_unique<Window1>();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QCoreApplication::processEvents();
    }

    void TearDown() override {
        window.reset();
        QCoreApplication::processEvents();
    }

    Window1& w() { return *window; }

    std::shared_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<Window1> window;
};
