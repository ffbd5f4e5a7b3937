// The Command-key shortcuts of the window.
#include "ui/Window1.h"

bool Window1::Event_KeyDown(const QString& /*key*/) { return false; }
