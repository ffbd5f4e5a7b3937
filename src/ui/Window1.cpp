#include "ui/Window1.h"

#include "platform/CooperativeThread.h"
#include "shared/RoutineNames.h"

#include <QCoreApplication>

Window1::Window1() : QWidget(nullptr) {
    QuitApplication = [](int exitCode) { QCoreApplication::exit(exitCode); };
    Layout();
    CreateControls();
    watchActivation();
    // Code that the Open event and later events run reaches the window
    // through the main-window accessor.
    RegisterMainWindow(this);
    platform::Guarded(WindowRoutine("Event_Open"), [this] { Event_Open(); });
    show();
}

Window1::~Window1() {
    // A worker still suspended at a yield is unwound first, while the
    // controls it may touch on its way out still exist.
    Thread_Preview.Abandon();
    Thread_Save.Abandon();
    Thread_Open.Abandon();
    UnregisterMainWindow(this);
}

void Window1::Layout() {
    setObjectName("Window1");
    setWindowTitle("Vemtrix");
    // A titled window with a close and a minimise button, no maximise button,
    // and a fixed size: it cannot be resized.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(false);
}

void Window1::CreateControls() {
    CreateControls0();
    CreateControls1();
}
