#pragma once

#include "platform/Timer.h"
#include "shared/Controls.h"

// The controls of the main window that the file code, the engine and
// playback reach by name. The window implements it; tests use a small fake.
class MainWindowControls {
public:
    virtual ~MainWindowControls() = default;

    virtual Control& Button_Open() = 0;
    virtual Control& Button_Preview() = 0;
    virtual Control& Button_Save() = 0;
    virtual Control& Button_Play() = 0;
    virtual Control& Button_Stop() = 0;
    virtual Control& Button_Loop() = 0;
    virtual Control& StaticText4() = 0;
    virtual Control& EditField1() = 0;
    virtual Control& EditField2() = 0;
    virtual Control& EditField3() = 0;
    virtual Control& Option_Revised() = 0;
    virtual platform::Timer& Timer1() = 0;
    virtual platform::Timer& Timer2() = 0;
    virtual bool Soundcard() const = 0;
};

// The main-window accessor: the one main window of the run. Raises the
// framework's nil-object error when no window exists.
MainWindowControls& MainWindow();

// The window registers itself when built and unregisters when destroyed;
// tests register their fake the same way.
void RegisterMainWindow(MainWindowControls* window);
void UnregisterMainWindow(MainWindowControls* window);
bool HasMainWindow();
