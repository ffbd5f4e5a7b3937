#pragma once

#include "engine/StretchParameters.h"

#include <cstdint>

namespace engine {

// The stretch stage: fills `y` with `destlen` samples made from `x` by the
// cyclic two-head crossfade. Raises `peak` to the largest absolute output
// value when no transposition follows. False when the run was cancelled at
// one of its progress points.
bool Stage_Stretch(const StretchParameters& v, std::int32_t transposition, float& peak);

}  // namespace engine
