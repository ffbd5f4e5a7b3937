#pragma once

#include <cmath>
#include <cstdint>

// The program's rounding helpers. Pure: no state, no allocation.
namespace Math {

// v rounded to the nearest whole number, halves away from zero. The sum is
// formed in double precision, so the largest Single below 0.5 gives 0.
inline float RoundOff(float v) {
    double d = v;
    double sg = (d > 0) - (d < 0);
    double m = (d < 0 ? -d : d) + 0.5;
    m *= sg;
    double r = sg < 0 ? std::ceil(m) : std::floor(m);
    return static_cast<float>(r);
}

// v with its fraction dropped (toward zero).
inline float RoundDown(float v) {
    double d = v;
    double r = d < 0 ? std::ceil(d) : std::floor(d);
    return static_cast<float>(r);
}

// value moved to a multiple of a positive step: a positive value to the
// nearest multiple, a remainder of exactly half the step going down; a
// negative value always toward zero.
inline std::int32_t RoundToNumber(std::int32_t step, std::int32_t value) {
    std::int32_t half = step / 2;
    std::int32_t r = value - (value / step) * step;
    if (r > half) return value + (step - r);
    return value - r;
}

}  // namespace Math

// The value if true when the condition holds, else the value if false. Both
// are evaluated by the caller, as with any function arguments.
template <typename T>
T IIF(bool condition, T valueIfTrue, T valueIfFalse) {
    return condition ? valueIfTrue : valueIfFalse;
}
