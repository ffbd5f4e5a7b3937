#pragma once

#include <cstdint>

// The CLASSIC step length in frames for an effective stretch of p percent and
// a cycle of `cycle` frames: the quantised rule of the Q-series samplers.
// Gives 0 for a percent outside the rule's range (the caller makes it 1).
std::int32_t Calculate_BroltStepLen(std::int32_t p, std::int32_t cycle);

namespace engine {
// The quantised value t(p) of a stretch percent: 200 / (p - 100) counted in
// whole 128ths, scaled by 1000.
std::int32_t BroltQuantisedPercent(std::int32_t p);
}  // namespace engine
