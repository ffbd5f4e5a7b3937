// The two lamps, the reset buttons and the algorithm options.
#include "ui/Window1.h"

void Window1::EditField1_TextChange() {}
void Window1::EditField3_TextChange() {}
void Window1::Button_ResetTimeFactor_Action() {}
void Window1::Button_ResetCycleLength_Action() {}
void Window1::Button_ResetTranspose_Action() {}
void Window1::Option_Revised_Action() {}
void Window1::Option_Classic_Action() {}
