#include "shared/RepeatedAddition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace {

double oneByOne(double sum, double step, std::int64_t count) {
    for (std::int64_t k = 0; k < count; ++k) sum += step;
    return sum;
}

std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

}  // namespace

// The bars of the stages as the engine and the writer grow them: a
// percentage per sample over a long sound, from 0 and from where the stage
// before left off, counted in batches as the loops count their passes.
TEST(RepeatedAddition, ProgressBarsOfLongSoundsInBatches) {
    struct Case {
        double start, step;
        std::int64_t count, batch;
    } cases[] = {
        {0.0, 25.0 / 79380000, 79380000, 1024},
        {75.0, 25.0 / 79380000, 79380000, 50000},
        {0.0, 100.0 / 3 / 52920000, 52920000, 1023},
        {33.333333333333336, 100.0 / 3 / 26460000, 26460000, 1},
        {50.0, 50.0 / 1000, 1000, 7},
        {0.0, 25.0 / 3, 12, 5},
        {0.0, 0.5, 1000, 1000},       // ties in every binade
        {1.0, 0x1p-53, 100, 100},     // a tie that is lost or kept by the last bit
        {1.0, 0x1p-54, 100, 100},     // a step lost in every addition
        {0.0, 1e300, 10, 3},          // sums that grow to infinity
    };
    for (const Case& c : cases) {
        double want = c.start, got = c.start;
        for (std::int64_t done = 0; done < c.count; done += c.batch) {
            const std::int64_t n = std::min(c.batch, c.count - done);
            want = oneByOne(want, c.step, n);
            got = AddRepeatedly(got, c.step, n);
            ASSERT_EQ(bits(got), bits(want)) << c.start << " + " << c.step << " after " << done + n;
        }
    }
}

// Random starts, steps and counts, against the one-by-one additions.
TEST(RepeatedAddition, MatchesOneByOneAdditions) {
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> exponent(-40.0, 10.0);
    std::uniform_int_distribution<std::int64_t> counts(0, 200000);
    for (int k = 0; k < 400; ++k) {
        const double step = std::pow(2.0, exponent(random));
        double start = k % 3 == 0 ? 0.0 : std::pow(2.0, exponent(random));
        if (k % 7 == 0) start = std::nextafter(std::ldexp(1.0, k % 9), 0.0);  // just below a binade's top
        const std::int64_t count = counts(random);
        ASSERT_EQ(bits(AddRepeatedly(start, step, count)), bits(oneByOne(start, step, count)))
            << start << " + " << step << " x " << count;
    }
}

// Steps and sums outside the short cut take the plain additions.
TEST(RepeatedAddition, NegativeAndNonFiniteValues) {
    const double cases[][2] = {{-1.0, 0.1}, {1.0, -0.1}, {0.0, 0.0}, {NAN, 0.1}, {1.0, NAN}, {INFINITY, 1.0}};
    for (const auto& c : cases) {
        const double want = oneByOne(c[0], c[1], 1000);
        EXPECT_EQ(bits(AddRepeatedly(c[0], c[1], 1000)), bits(want)) << c[0] << " + " << c[1];
    }
    EXPECT_EQ(AddRepeatedly(3.0, 0.25, 0), 3.0);
    EXPECT_EQ(AddRepeatedly(3.0, 0.25, -5), 3.0);
}
