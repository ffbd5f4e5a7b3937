#pragma once

// Playback of the source `x` or, when previewing, the processed `y`.
void Sound_Play();
void Sound_Stop();

// The main window's playback handlers; Window1 binds its controls to them.
namespace playback {
void Button_Play_Action();
void Button_Stop_Action();
void Button_Loop_Action();
void Timer1_Action();
void Timer2_Action();

// Number of audio devices PortAudio reports (negative: its error code).
int DeviceCount();
}  // namespace playback
