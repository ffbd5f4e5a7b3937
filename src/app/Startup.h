#pragma once

class Vemtrix;
class Window1;

// Runs the whole program: start-up, the event loop, release at exit.
// Returns the exit status. Command-line arguments go to Qt and nowhere else.
int RunVemtrix(int argc, char** argv);

// The steps of RunVemtrix after Qt is up, apart so that tests can run them.

// The start-up steps, in order: the file types, the application object and
// its error report, (no menu handlers), the main window.
void Startup();
void InitFileTypes();
void NewAppInstance();
void ApplicationAddMenuHandlers();
void MakeDefaultView();

// The event loop, until the window's Close event quits; its exit code.
int RunEventLoop();

// Releases everything at exit, in order: any worker still suspended, the
// main window, the file types, then the shared state. Nothing is saved.
void ReleaseAtExit();

// The application object and the main window while they exist.
Vemtrix* Application();
Window1* DefaultWindow();
