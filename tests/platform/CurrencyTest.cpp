/*
 * Tests Currency as a fixed-point amount whose Units are the value times 10000, i.e. four
 * decimals. FromDouble rounds a fifth decimal half away from zero, and ToInt32 drops the fraction
 * toward zero. A product keeps four decimals: 999 × 1.5 is 1498.5, which is 14985000 units.
 */
#include "platform/Currency.h"
#include "shared/Math.h"

#include <gtest/gtest.h>

using platform::Currency;

TEST(Currency, DecimalsOfAtMostFourDigitsConvertExactly) {
    EXPECT_EQ(Currency::FromDouble(33.25).Units(), 332500);
    EXPECT_EQ(Currency::FromDouble(33.25 / 100).Units(), 3325);
    EXPECT_EQ(Currency::FromDouble(0.3325).Units(), 3325);
    EXPECT_EQ(Currency::FromDouble(1.19).Units(), 11900);
    EXPECT_EQ(Currency::FromDouble(12345.0 / 10000).Units(), 12345);
    EXPECT_EQ(Currency::FromDouble(Math::RoundOff(12345.0f) / 10000.0).Units(), 12345);
    EXPECT_EQ(Currency::FromDouble(-2.5).Units(), -25000);
    // 536870911 × 10000 is about 5.4e12, far above the 32-bit range, so the units must hold 64
    // bits.
    EXPECT_EQ(Currency::FromDouble(536870911.0).Units(), 5368709110000LL);
}

TEST(Currency, AFifthDecimalIsRoundedHalfAwayFromZero) {
    EXPECT_EQ(Currency::FromDouble(9428.0 / 1980).Units(), 47616);  // 4.761616...
    EXPECT_EQ(Currency::FromDouble(0.00005).Units(), 1);
    EXPECT_EQ(Currency::FromDouble(-0.00005).Units(), -1);
    // 0.98838383 is 9883.8383 units, which rounds up to 9884.
    EXPECT_EQ(Currency::FromDouble(0.98838383).Units(), 9884);
}

TEST(Currency, ConversionsAndProduct) {
    EXPECT_EQ(Currency::FromInt(3).ToDouble(), 3.0);
    EXPECT_EQ(Currency::FromDouble(0.3325).ToDouble(), 0.3325);
    EXPECT_EQ(Currency::FromDouble(1234.9999).ToInt32(), 1234);
    // -7.5 gives -7, not -8: the fraction is cut toward zero rather than floored.
    EXPECT_EQ(Currency::FromDouble(-7.5).ToInt32(), -7);
    EXPECT_EQ((Currency::FromInt(999) * Currency::FromDouble(1.5)).Units(), 14985000);
    EXPECT_EQ((Currency::FromInt(44100) * Currency::FromDouble(0.3325)).ToDouble(), 14663.25);
    EXPECT_EQ((Currency::FromInt(1000) - Currency::FromInt(1)).ToInt32(), 999);
}
