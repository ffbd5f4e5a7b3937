#include "engine/SoundProcess.h"

// Placeholder until the engine lands.
void Sound_Process(platform::Currency, std::int32_t, std::int32_t) {}
