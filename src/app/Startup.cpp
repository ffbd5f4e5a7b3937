#include "app/Startup.h"

#include "app/Vemtrix.h"
#include "platform/CooperativeThread.h"
#include "platform/Dialogs.h"
#include "platform/FrameworkError.h"
#include "shared/FileTypes1.h"
#include "shared/Module1.h"
#include "ui/Window1.h"

#include <QApplication>
#include <memory>

namespace {
// What the framework holds for the whole run: the application object and
// the one window.
std::unique_ptr<Vemtrix> application;
std::unique_ptr<Window1> mainWindow;
}  // namespace

Vemtrix* Application() { return application.get(); }
Window1* DefaultWindow() { return mainWindow.get(); }

void InitFileTypes() { FileTypes1::Initialize(); }

void NewAppInstance() {
    application = std::make_unique<Vemtrix>();
    Vemtrix* app = application.get();
    platform::SetErrorReport([app](std::exception_ptr error) { app->Event_UnhandledException(error); });
}

void ApplicationAddMenuHandlers() {}

void MakeDefaultView() { mainWindow = std::make_unique<Window1>(); }

void Startup() {
    // The audio library is linked in, so there are no plug-in classes to
    // register and no operations to look up by name.
    InitFileTypes();
    NewAppInstance();
    ApplicationAddMenuHandlers();
    MakeDefaultView();
}

int RunEventLoop() { return QApplication::exec(); }

void ReleaseAtExit() {
    if (mainWindow) {
        // A worker left running at the quit is unwound while the window and
        // the application it may touch on its way out still exist.
        mainWindow->Thread_Preview.Abandon();
        mainWindow->Thread_Save.Abandon();
        mainWindow->Thread_Open.Abandon();
        mainWindow.reset();
    }
    FileTypes1::Release();
    Module1_Release();
}

int RunVemtrix(int argc, char** argv) {
    QApplication framework(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);  // the window's Close event quits
    Module1_CreateArrays();
    int exitCode = 0;
    try {
        Startup();
        exitCode = RunEventLoop();
    } catch (...) {
        // Start-up itself failed: report it the same way, then end the run.
        const platform::FrameworkError error = [] {
            try {
                return platform::CurrentAsFrameworkError("Vemtrix.Startup%%");
            } catch (...) {
                return platform::FrameworkError(platform::error_number::kIO, "Unknown error", "Vemtrix.Startup%%");
            }
        }();
        platform::CurrentDialogs().MessageBox(Vemtrix::ErrorReportText(error.Number(), error.Message(), error.Stack()));
        exitCode = 1;
    }
    ReleaseAtExit();
    platform::SetErrorReport(nullptr);
    application.reset();
    return exitCode;
}
