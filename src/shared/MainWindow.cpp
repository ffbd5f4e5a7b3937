/*
 * Keeps one registered window pointer. MainWindow throws the nil-object error while none is set,
 * and only the registered window can unregister itself, so a replaced window cannot clear its
 * successor.
 */
#include "shared/MainWindow.h"

#include "platform/FrameworkError.h"

namespace {
MainWindowControls* mainWindow = nullptr;
}

MainWindowControls& MainWindow() {
    if (mainWindow == nullptr)
        throw platform::FrameworkError(platform::error_number::kNilObject, "The main window does not exist");
    return *mainWindow;
}

void RegisterMainWindow(MainWindowControls* window) { mainWindow = window; }

void UnregisterMainWindow(MainWindowControls* window) {
    if (mainWindow == window) mainWindow = nullptr;
}

bool HasMainWindow() { return mainWindow != nullptr; }
