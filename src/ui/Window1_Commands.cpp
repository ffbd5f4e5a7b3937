// The open, preview and save commands and their worker threads.
#include "ui/Window1.h"

void Window1::Button_Open_Action() {}
void Window1::Thread_Open_Run() {}
void Window1::Button_Preview_Action() {}
void Window1::Button_Save_Action() {}
void Window1::Thread_Preview_Run() {}
void Window1::Thread_Save_Run() {}
