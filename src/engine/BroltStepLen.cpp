#include "engine/BroltStepLen.h"

#include "platform/Currency.h"

#include <cmath>

using platform::Currency;

namespace engine {

std::int32_t BroltQuantisedPercent(std::int32_t p) {
    if (p == 110 || (p >= 120 && p <= 2000)) {
        // Whole 128ths of 200 / (p - 100); both divisions floor positive values.
        std::int32_t k = 25600 / (p - 100);
        return 1000 * k / 128;
    }
    // Past the samplers' top stretch the step stays at its value for 2000.
    if (p > 2000) return 101;
    return 0;
}

}  // namespace engine

std::int32_t Calculate_BroltStepLen(std::int32_t p, std::int32_t cycle) {
    const double t = engine::BroltQuantisedPercent(p);
    // Every step goes through the four-decimal Currency, as the samplers'
    // fixed-point arithmetic did; the ratio of the fourth step is where that
    // rounding matters.
    Currency c = Currency::FromDouble(t / 100.0);
    c = Currency::FromDouble(std::floor(c.ToDouble()));
    const Currency d = Currency::FromDouble(t - c.ToDouble());
    const Currency q = Currency::FromDouble(d.ToDouble() / 1980.0);
    const Currency e = Currency::FromDouble(q.ToDouble() * cycle);
    return static_cast<std::int32_t>(std::floor(e.ToDouble()));
}
