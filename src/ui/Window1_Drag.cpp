// Adjusting the parameters by dragging the mouse over their fields.
#include "ui/Window1.h"

bool Window1::EditField1_MouseDown(int /*x*/, int /*y*/) { return false; }
void Window1::EditField1_MouseUp(int /*x*/, int /*y*/) {}
bool Window1::EditField2_MouseDown(int /*x*/, int /*y*/) { return false; }
void Window1::EditField2_MouseUp(int /*x*/, int /*y*/) {}
bool Window1::EditField3_MouseDown(int /*x*/, int /*y*/) { return false; }
void Window1::EditField3_MouseUp(int /*x*/, int /*y*/) {}

void Window1::Timer_MouseY1_Action() {}
void Window1::Timer_MouseY2_Action() {}
void Window1::Timer_MouseY3_Action() {}
