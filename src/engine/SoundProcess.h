#pragma once

#include "platform/Currency.h"

#include <cstdint>

// Time-stretches and transposes `x` into `y` (on the preview or save worker):
// time factor in percent, cycle length in frames, transposition in semitones.
// A save run (previewing False) ends by writing the file.
void Sound_Process(platform::Currency timeFactor, std::int32_t cycleLength, std::int32_t transposition);
