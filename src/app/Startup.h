#pragma once

// Runs the whole program: start-up, the event loop, release at exit.
// Returns the exit status.
int RunVemtrix(int argc, char** argv);
