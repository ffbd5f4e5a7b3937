#pragma once

// Brings the program to the front, above the windows of other programs, so
// that a file dragged from elsewhere can be dropped on its window. A window
// system that refuses the request leaves the program where it is, silently.
void BringSelfToFront();
