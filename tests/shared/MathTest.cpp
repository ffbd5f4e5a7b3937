/*
 * Pins down the rounding helpers and the IIF chooser with tables of inputs and expected results.
 */
#include "shared/Math.h"

#include <QString>
#include <cmath>
#include <gtest/gtest.h>

TEST(Math, RoundOff) {
    struct Row {
        float v, expected;
    } rows[] = {{2.5f, 3}, {-2.5f, -3}, {0.5f, 1}, {-0.5f, -1}, {0, 0}, {2.49f, 2}, {-2.49f, -2},
                {std::nextafter(0.5f, 0.0f), 0}, {-std::nextafter(0.5f, 0.0f), 0},
                {8388609.0f, 8388609.0f}, {12345.0f, 12345.0f}};
    // Halves round away from zero in both signs (2.5 gives 3, -2.5 gives -3). The float just below
    // 0.5 gives 0, and whole values above 2^23 come back unchanged.
    for (const Row& row : rows) EXPECT_EQ(Math::RoundOff(row.v), row.expected) << row.v;
}

TEST(Math, RoundDown) {
    // RoundDown truncates toward zero, so -2.7 gives -2 and -0.3 gives 0.
    EXPECT_EQ(Math::RoundDown(2.7f), 2);
    EXPECT_EQ(Math::RoundDown(-2.7f), -2);
    EXPECT_EQ(Math::RoundDown(-0.3f), 0);
    EXPECT_EQ(Math::RoundDown(7), 7);
}

TEST(Math, RoundToNumber) {
    struct Row {
        int step, value, expected;
    } rows[] = {{25, 112, 100}, {25, 113, 125}, {25, 1975, 1975}, {10, 15, 10},
                {10, 16, 20},   {10, -15, -10}, {10, -16, -10},   {1, 37, 37}};
    // Values go to a multiple of the step: 112 gives 100 and 113 gives 125 with step 25. A
    // positive tie such as 15 with step 10 goes down, to 10. Step 1 returns the value itself.
    for (const Row& row : rows)
        EXPECT_EQ(Math::RoundToNumber(row.step, row.value), row.expected) << row.step << "," << row.value;
}

TEST(Math, IIF) {
    EXPECT_EQ(IIF<QString>(true, "R", "C"), "R");
    EXPECT_EQ(IIF<QString>(false, "R", "C"), "C");
    for (auto [channels, word] : {std::pair{1, " (Mono)"}, {2, " (Stereo)"}, {6, " (Surround)"}}) {
        // Nested calls pick the channel caption: 1 gives Mono, 2 gives Stereo, and any other count
        // gives Surround.
        EXPECT_EQ(IIF<QString>(channels == 1, " (Mono)", IIF<QString>(channels == 2, " (Stereo)", " (Surround)")), word);
    }
}
