/*
 * Checks the shared program state. A reset empties its texts and buffers and creates its
 * fixed-size arrays. Indexes outside those arrays throw the framework's error, and a release drops
 * buffers, texts and arrays.
 */
#include "platform/FrameworkError.h"
#include "shared/Module1.h"

#include <gtest/gtest.h>

TEST(Module1, StartsEmptyWithItsFourArraysCreated) {
    Module1_Reset();
    EXPECT_EQ(Module1.filenumber, 0);
    EXPECT_TRUE(Module1.previewfilenumber.isEmpty());
    EXPECT_TRUE(Module1.previewfile.isEmpty());
    EXPECT_TRUE(Module1.previewalgorithm.isEmpty());
    EXPECT_FALSE(Module1.x);
    EXPECT_FALSE(Module1.y);
    EXPECT_EQ(Module1.pstringb.Count(), 0u);
    // The two-element arrays accept only indexes 0 and 1, so index 2 and -1 throw below.
    EXPECT_EQ(Module1.duration.Count(), 2u);
    EXPECT_EQ(Module1.mins.Count(), 2u);
    EXPECT_EQ(Module1.y32f.Count(), 2u);
    EXPECT_EQ(Module1.aiff3.SampleRateB.Count(), 8u);
}

TEST(Module1, IndexesOutsideTheArraysAreOutOfBoundsErrors) {
    Module1_Reset();
    EXPECT_THROW(Module1.duration[2], platform::FrameworkError);
    EXPECT_THROW(Module1.y32f[-1], platform::FrameworkError);
    EXPECT_THROW(Module1.aiff3.SampleRateB[8], platform::FrameworkError);
    Module1.mins[1] = 3;
    EXPECT_EQ(Module1.mins[1], 3);
}

TEST(Module1, ReleaseDropsBuffersAndTexts) {
    Module1_Reset();
    Module1.x = platform::NewSampleBuffer(8);
    Module1.previewfile = "kick.wav";
    Module1_Release();
    EXPECT_FALSE(Module1.x);
    EXPECT_TRUE(Module1.previewfile.isEmpty());
    // Release empties the arrays as well, leaving a count of 0.
    EXPECT_EQ(Module1.duration.Count(), 0u);
    // A reset after release recreates the arrays, so later tests find them sized again.
    Module1_Reset();
}
