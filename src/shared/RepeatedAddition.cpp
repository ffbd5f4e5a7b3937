#include "shared/RepeatedAddition.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The plain form, for the cases the short cut does not cover.
double addOneByOne(double sum, double step, std::int64_t count) {
    for (std::int64_t k = 0; k < count; ++k) sum += step;
    return sum;
}

}  // namespace

double AddRepeatedly(double sum, double step, std::int64_t count) {
    if (count <= 0) return sum;
    if (!(step > 0.0) || !std::isfinite(step) || !(sum >= 0.0) || !std::isfinite(sum))
        return addOneByOne(sum, step, count);
    while (count > 0) {
        // Zero and numbers too small for the spacing arithmetic below.
        if (sum < std::numeric_limits<double>::min() * 0x1p60) {
            sum += step;
            --count;
            continue;
        }
        // sum = whole x spacing, with whole in [2^52, 2^53).
        int exponent = 0;
        std::frexp(sum, &exponent);  // sum in [2^(exponent-1), 2^exponent)
        const int spacingExponent = exponent - 53;
        const double whole = std::ldexp(sum, -spacingExponent);
        const double steps = std::ldexp(step, -spacingExponent);  // the step in spacings, exact
        if (!std::isfinite(steps)) {
            sum += step;
            --count;
            continue;
        }
        const double below = std::floor(steps);
        const double fraction = steps - below;
        if (fraction == 0.5) {
            // A tie: the rounding to even depends on the sum's last bit.
            sum += step;
            --count;
            continue;
        }
        const double delta = fraction < 0.5 ? below : below + 1.0;  // the step as the binade rounds it
        if (delta == 0.0) return sum;  // the step is lost in every addition from here on
        // Additions that stay within the binade (the top of it, 2^53
        // spacings, is still reached exactly).
        const double room = std::floor((0x1p53 - whole) / delta);
        if (room < 1.0) {
            sum += step;
            --count;
            continue;
        }
        const double run = std::min(room, static_cast<double>(count));
        sum = std::ldexp(whole + run * delta, spacingExponent);
        count -= static_cast<std::int64_t>(run);
    }
    return sum;
}
