#include "shared/MathExtra.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MathExtra, HyperbolicFunctions) {
    for (double x : {0.0, 0.25, -0.25, 1.0, 3.5}) {
        const double e = std::exp(x);
        EXPECT_EQ(Math::SinH(x), (e - 1.0 / e) / 2.0) << x;
        EXPECT_EQ(Math::CosH(x), (e + 1.0 / e) / 2.0) << x;
        EXPECT_NEAR(Math::SinH(x), std::sinh(x), 1e-15 * std::cosh(x)) << x;
        EXPECT_NEAR(Math::CosH(x), std::cosh(x), 1e-15 * std::cosh(x)) << x;
    }
}

TEST(MathExtra, FindYForXIsTheLineThroughTwoPoints) {
    EXPECT_EQ(Math::FindYForX(5, 4, 1.0, 6, 3.0), 2.0f);
    EXPECT_EQ(Math::FindYForX(4, 4, 0.75, 6, -0.25), 0.75f);
    EXPECT_EQ(Math::FindYForX(7, 6, 0.5, 8, 0.0), 0.25f);  // halfway towards a zero neighbour
    EXPECT_EQ(Math::FindYForX(101.5, 101, 0.5, 103, 0.0), 0.375f);
}

TEST(MathExtra, FindYForXRoundsTheSlopeOnlyForTheLastProduct) {
    // Neighbours of very different size make a slope that is no Single; far
    // from the origin its rounding shows in the result, the intercept having
    // used the exact slope.
    const double Y1 = 0.75f, Y2 = 1e-9f;
    EXPECT_EQ(Math::FindYForX(1001, 1000, Y1, 1002, Y2), 0.3749994933605194f);
    EXPECT_EQ(Math::FindYForX(1000001, 1000000, Y1, 1000002, Y2), 0.37450000643730164f);
    // At the left neighbour itself the line gives it back only up to that rounding.
    EXPECT_EQ(Math::FindYForX(0, 0, Y1, 2, Y2), 0.75f);
}
