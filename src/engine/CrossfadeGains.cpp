#include "engine/CrossfadeGains.h"

#include <cmath>

namespace engine {

namespace {
// The sine gains have always used pi to ten significant digits; the full
// constant would move output bits.
constexpr double kPi = 3.141592654;
}  // namespace

CrossfadeGains::CrossfadeGains(bool revised, double D, std::size_t capacity)
    : revised_(revised), D_(D), capacity_(capacity) {}

CrossfadeGains::Pair CrossfadeGains::Direct(bool revised, double D, std::int32_t fade) {
    // A segment of one mono frame has no fade (p would be 0 / 0): it passes
    // the outgoing head through, under both laws.
    if (!(D > 0.0)) return {1.0f, 0.0f};
    const double p = fade / D;
    if (revised) {
        // Equal power: the outgoing head on the falling half of the sine.
        return {static_cast<float>(std::sin((p / 2.0 + 0.5) * kPi)), static_cast<float>(std::sin((p / 2.0) * kPi))};
    }
    return {static_cast<float>(1.0 - p), static_cast<float>(p)};
}

CrossfadeGains::Pair CrossfadeGains::extend(std::int32_t fade, std::size_t frame) {
    const Pair gains = Direct(revised_, D_, fade);
    if (frame == table_.size() && frame < capacity_) table_.push_back(gains);
    return gains;
}

}  // namespace engine
