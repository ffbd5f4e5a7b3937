#pragma once

#include <cstdint>

namespace playback {

// One use of the audio library: PortAudio is initialised while an object
// lives (PortAudio counts its users, so several objects may live at once).
class AudioDevices {
public:
    AudioDevices();
    ~AudioDevices();
    AudioDevices(const AudioDevices&) = delete;
    AudioDevices& operator=(const AudioDevices&) = delete;

    // 0 when the library is usable, else PortAudio's error code.
    std::int32_t InitializationResult() const { return initResult_; }

    // Number of audio devices; 0 when there is none; -10000 when the library
    // could not be initialised.
    std::int32_t CountDevices() const;

private:
    std::int32_t initResult_;
};

// Keeps ALSA's and JACK's diagnostics off stderr: without a sound card they
// print dozens of lines while PortAudio looks for devices. Called before the
// library is first initialised; later calls do nothing.
void QuietAudioDiagnostics();

}  // namespace playback
