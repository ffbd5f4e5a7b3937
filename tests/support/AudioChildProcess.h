#pragma once

#include <QString>

// PortAudio reads ALSA's configuration once, from $HOME/.asoundrc among
// others, so a test that plays needs a process of its own whose HOME is a
// temporary folder. The test calls RunInAudioChild first:
//
//     TEST(Suite, Name) {
//         if (!RunInAudioChild(AudioSetup::FileSink)) return;
//         ... the test proper, in the child ...
//     }
//
// In the test program itself it runs this one test again in a child process
// with the chosen set-up, reports the child's failures as the test's own and
// returns false. In the child it returns true. The user's own HOME and its
// .asoundrc are never read or written by the child.
enum class AudioSetup {
    // The default PCM is ALSA's "file" plugin over "null": whatever the
    // default output plays lands in $HOME/played.raw, which is a FIFO made
    // before the child starts (read it with SinkCapture).
    FileSink,
    // No ALSA configuration of the user's and no JACK server: on a machine
    // without a sound card PortAudio finds no device.
    NoDevice,
};

bool RunInAudioChild(AudioSetup setup);

// In a FileSink child: the FIFO the sink writes into.
QString PlayedFifoPath();
