#include "playback/AudioDevices.h"

#include "playback/Playback.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <portaudio.h>

#include <mutex>

namespace playback {

namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
void ignoreJackMessage(const char*) {}

using JackMessageSetter = void (*)(void (*)(const char*));

// PortAudio may be built with JACK, which then reports a missing server on
// stderr. JACK is not linked into the program itself, so its setters are
// looked up in whatever the process has loaded; without JACK there are none.
void quietJack() {
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
        void* symbol = dlsym(RTLD_DEFAULT, name);
        if (symbol != nullptr) reinterpret_cast<JackMessageSetter>(symbol)(ignoreJackMessage);
    }
}

}  // namespace

void QuietAudioDiagnostics() {
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(ignoreAlsaError);
        quietJack();
    });
}

AudioDevices::AudioDevices() {
    QuietAudioDiagnostics();
    initResult_ = Pa_Initialize();
}

AudioDevices::~AudioDevices() {
    if (initResult_ == paNoError) Pa_Terminate();
}

std::int32_t AudioDevices::CountDevices() const {
    if (initResult_ != paNoError) return paNotInitialized;
    return Pa_GetDeviceCount();
}

int DeviceCount() {
    AudioDevices devices;
    return devices.CountDevices();
}

}  // namespace playback
