#pragma once

#include "engine/StretchParameters.h"
#include "platform/BackgroundThread.h"

#include <cstdint>

namespace engine {

// The stretch stage: fills `y` with `destlen` samples made from `x` by the
// cyclic two-head crossfade. Raises `peak` to the largest absolute output
// value when no transposition follows. False when the run was cancelled at
// one of its progress points. The samples made so far, from the first, are
// published in `made` as they are made, for a stage that follows behind.
bool Stage_Stretch(const StretchParameters& v, std::int32_t transposition, float& peak,
                   platform::Frontier* made = nullptr);

}  // namespace engine
