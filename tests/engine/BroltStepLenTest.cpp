/*
 * Tests the two-step mapping from a percent p to a step length. BroltQuantisedPercent turns p into
 * t, then Calculate_BroltStepLen combines t with a cycle length. The tests check tabled rows, the
 * ranges of p that share one t, the values below 120 and above 2000, and agreement with an integer
 * reference for every p from 120 to 2000.
 */
#include "engine/BroltStepLen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

using engine::BroltQuantisedPercent;

namespace {

// The rule in exact decimal arithmetic: q is (t - floor(t / 100)) / 1980
// rounded to four decimals (never a tie: 1000 d is even and 198 x 1/2 odd),
// and the result is floor(q x cycle).
std::int64_t exactStepLength(std::int32_t p, std::int32_t cycle) {
    const std::int64_t t = BroltQuantisedPercent(p);
    const std::int64_t d = t - t / 100;
    // Doubling numerator and divisor and adding 1980 rounds to nearest. For p = 200, t = 2000 and
    // d = 1980, so q4 = 39601980 / 3960 = 10000 and the result is the cycle itself.
    const std::int64_t q4 = (d * 10000 * 2 + 1980) / (1980 * 2);  // ten-thousandths, nearest
    // All terms are positive, so integer division is the floor. For p = 2000 and cycle 20: d =
    // 100, q4 = 505, and 505 × 20 / 10000 = 1.
    return q4 * cycle / 10000;
}

}  // namespace

// For t = 148: d = 147, q4 = 742, and 742 × 1000 / 10000 = 74. Every p in that shared range
// therefore gives 74.
TEST(BroltStepLen, TellingRowsForACycleOf1000) {
    struct Row {
        int p, t, result;
    } rows[] = {{120, 10000, 5000}, {121, 9523, 4761}, {125, 8000, 4000}, {150, 4000, 2000},
                {175, 2664, 1332},  {200, 2000, 1000}, {250, 1328, 664},  {300, 1000, 500},
                {400, 664, 332},    {500, 500, 250}};
    for (const Row& row : rows) {
        EXPECT_EQ(BroltQuantisedPercent(row.p), row.t) << row.p;
        EXPECT_EQ(Calculate_BroltStepLen(row.p, 1000), row.result) << row.p;
    }
    for (int p = 1381; p <= 1447; ++p) {
        EXPECT_EQ(BroltQuantisedPercent(p), 148) << p;
        EXPECT_EQ(Calculate_BroltStepLen(p, 1000), 74) << p;
    }
    for (int p = 1929; p <= 2000; ++p) {
        EXPECT_EQ(BroltQuantisedPercent(p), 101) << p;
        EXPECT_EQ(Calculate_BroltStepLen(p, 1000), 50) << p;
    }
}

// The cycle ends 20 and 2000 with the largest and smallest percents: p = 120 gives q = 5, so cycle
// 2000 gives 10000.
TEST(BroltStepLen, EdgesOfTheCycleRange) {
    struct Row {
        int p, cycle, result;
    } rows[] = {{120, 2000, 10000}, {120, 20, 100}, {2000, 20, 1}, {2000, 2000, 101}};
    for (const Row& row : rows) EXPECT_EQ(Calculate_BroltStepLen(row.p, row.cycle), row.result) << row.p << "/" << row.cycle;
}

// At p = 200 the ratio is exactly 1, so no rounding touches any cycle.
TEST(BroltStepLen, TwoHundredPercentGivesTheCycleItself) {
    for (int cycle = 20; cycle <= 2000; ++cycle) EXPECT_EQ(Calculate_BroltStepLen(200, cycle), cycle) << cycle;
}

// Equal t must give equal steps for any cycle. 273 and 274 are one such pair.
TEST(BroltStepLen, ShareOneValueWhereTheQuantisedPercentIsShared) {
    EXPECT_EQ(BroltQuantisedPercent(272), 1156);
    EXPECT_EQ(BroltQuantisedPercent(273), 1148);
    EXPECT_EQ(BroltQuantisedPercent(274), 1148);
    EXPECT_EQ(BroltQuantisedPercent(275), 1140);
    for (int cycle : {20, 333, 1000, 1999, 2000}) {
        for (int p = 1929; p <= 2000; ++p) EXPECT_EQ(Calculate_BroltStepLen(p, cycle), Calculate_BroltStepLen(2000, cycle));
        for (int p = 1381; p <= 1447; ++p) EXPECT_EQ(Calculate_BroltStepLen(p, cycle), Calculate_BroltStepLen(1381, cycle));
        EXPECT_EQ(Calculate_BroltStepLen(273, cycle), Calculate_BroltStepLen(274, cycle));
    }
}

// 153 distinct values for the 153 percents 120..272 means t falls strictly there; above 272 it
// only never rises.
TEST(BroltStepLen, QuantisedPercentFallsAndIsDistinctUpTo272) {
    std::set<int> seen;
    for (int p = 120; p <= 272; ++p) seen.insert(BroltQuantisedPercent(p));
    EXPECT_EQ(seen.size(), 153u) << "every percent from 120 to 272 has a value of its own";
    for (int p = 121; p <= 2000; ++p) EXPECT_LE(BroltQuantisedPercent(p), BroltQuantisedPercent(p - 1)) << p;
    EXPECT_EQ(BroltQuantisedPercent(120), 10000);
    EXPECT_EQ(BroltQuantisedPercent(2000), 101);
}

TEST(BroltStepLen, OutsideTheRuleTheStepIsZeroOrThatOf2000) {
    EXPECT_EQ(BroltQuantisedPercent(110), 20000);
    EXPECT_EQ(Calculate_BroltStepLen(110, 1000), 10000);  // (20000 - 200) / 1980 = 10
    // Below 120 only 110 has a value; the others give 0 and so a zero step.
    for (int p : {0, 100, 109, 111, 115, 119}) {
        EXPECT_EQ(BroltQuantisedPercent(p), 0) << p;
        EXPECT_EQ(Calculate_BroltStepLen(p, 1000), 0) << p;
    }
    for (int p : {2001, 2500, 8000}) {
        EXPECT_EQ(BroltQuantisedPercent(p), 101) << p;
        for (int cycle : {20, 1000, 2000}) EXPECT_EQ(Calculate_BroltStepLen(p, cycle), Calculate_BroltStepLen(2000, cycle));
    }
}

// ASSERT stops at the first disagreeing pair. The cycles mix the range ends with odd and prime
// lengths.
TEST(BroltStepLen, CurrencyChainEqualsExactDecimalArithmetic) {
    // Including the percents whose ratio has a real fifth decimal (201, 272, 1000).
    for (int p = 120; p <= 2000; ++p)
        for (int cycle : {20, 21, 99, 500, 997, 1000, 1333, 2000})
            ASSERT_EQ(Calculate_BroltStepLen(p, cycle), exactStepLength(p, cycle)) << p << "/" << cycle;
}
