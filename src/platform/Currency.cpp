/*
 * Multiplies fixed-point values in 128 bits, so the raw product cannot overflow before it is
 * rounded.
 */
#include "platform/Currency.h"

namespace platform {

Currency operator*(Currency a, Currency b) {
    __int128 product = static_cast<__int128>(a.units_) * b.units_;
    __int128 half = Currency::kScale / 2;
    // Halves go away from zero: 3 units times 5000 units gives 15000, which rounds to 2 units.
    __int128 units = product >= 0 ? (product + half) / Currency::kScale
                                  : -((-product + half) / Currency::kScale);
    return Currency::FromUnits(static_cast<std::int64_t>(units));
}

}  // namespace platform
