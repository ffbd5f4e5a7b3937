#include "playback/Playback.h"

// Placeholder until playback lands.
void Sound_Play() {}
void Sound_Stop() {}

namespace playback {
void Button_Play_Action() {}
void Button_Stop_Action() {}
void Button_Loop_Action() {}
void Timer1_Action() {}
void Timer2_Action() {}
int DeviceCount() { return 0; }
}  // namespace playback
