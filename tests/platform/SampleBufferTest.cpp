#include "platform/FrameworkError.h"
#include "platform/SampleBuffer.h"

#include <gtest/gtest.h>

TEST(SampleBuffer, NewBytesReadAsZeroAndFloatsStoreAtAnyOffset) {
    auto buffer = platform::NewSampleBuffer(16);
    ASSERT_EQ(buffer->Size(), 16u);
    for (std::size_t offset = 0; offset + 4 <= 16; offset += 4) EXPECT_EQ(buffer->SingleValue(offset), 0.0f);
    buffer->SetSingleValue(3, -0.75f);  // an odd offset works too
    EXPECT_EQ(buffer->SingleValue(3), -0.75f);
    buffer->SetSize(24);
    EXPECT_EQ(buffer->SingleValue(20), 0.0f);
    EXPECT_EQ(buffer->SingleValue(3), -0.75f);
}

TEST(SampleBuffer, AccessOutsideTheBufferIsAnOutOfBoundsError) {
    auto buffer = platform::NewSampleBuffer(8);
    try {
        buffer->SingleValue(5);
        FAIL();
    } catch (const platform::FrameworkError& error) {
        EXPECT_EQ(error.Number(), platform::error_number::kOutOfBounds);
    }
    EXPECT_THROW(buffer->SetSingleValue(8, 1.0f), platform::FrameworkError);
    EXPECT_THROW(buffer->SetSingleValue(static_cast<std::size_t>(-2), 1.0f), platform::FrameworkError);
}
