// The playback buttons and timers: playback does the work.
#include "playback/Playback.h"
#include "ui/Window1.h"

void Window1::Button_Play_Action() { playback::Button_Play_Action(); }
void Window1::Button_Stop_Action() { playback::Button_Stop_Action(); }
void Window1::Button_Loop_Action() { playback::Button_Loop_Action(); }
void Window1::Timer1_Action() { playback::Timer1_Action(); }
void Window1::Timer2_Action() { playback::Timer2_Action(); }
