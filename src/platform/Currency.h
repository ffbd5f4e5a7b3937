#pragma once

#include <cmath>
#include <cstdint>

namespace platform {

// A signed 64-bit fixed-point decimal with four fractional digits: a whole
// count of ten-thousandths. Time factors, ratios and frame counts pass
// through it so that decimals such as 0.3325 and 1.19 are held exactly.
class Currency {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Currency() = default;

    // The nearest ten-thousandth, halves away from zero. A decimal of at most
    // four fractional digits, given as its nearest Double, lands on itself;
    // a real fifth decimal is rounded.
    static Currency FromDouble(double value) { return FromUnits(std::llround(value * 10000.0)); }
    static constexpr Currency FromInt(std::int64_t value) { return FromUnits(value * kScale); }
    static constexpr Currency FromUnits(std::int64_t units) {
        Currency c;
        c.units_ = units;
        return c;
    }

    constexpr std::int64_t Units() const { return units_; }
    // The nearest Double to the decimal value.
    double ToDouble() const { return static_cast<double>(units_) / 10000.0; }
    // Drops the fraction toward zero.
    constexpr std::int32_t ToInt32() const { return static_cast<std::int32_t>(units_ / kScale); }

    // The exact product, rounded to four decimals (halves away from zero)
    // when it has more.
    friend Currency operator*(Currency a, Currency b);
    friend constexpr Currency operator+(Currency a, Currency b) { return FromUnits(a.units_ + b.units_); }
    friend constexpr Currency operator-(Currency a, Currency b) { return FromUnits(a.units_ - b.units_); }
    friend constexpr bool operator==(Currency a, Currency b) = default;

private:
    std::int64_t units_ = 0;
};

}  // namespace platform
