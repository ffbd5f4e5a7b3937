/*
 * Tests the sample buffer made by NewSampleBuffer, which is read and written as floats at byte
 * offsets. New bytes and bytes added by growing read as 0.0, and a float may start at any byte. A
 * read or write past the end throws FrameworkError with kOutOfBounds. Singles hands out a pointer
 * to a run of whole floats and checks the run once.
 */
#include "platform/FrameworkError.h"
#include "platform/SampleBuffer.h"

#include <gtest/gtest.h>

TEST(SampleBuffer, NewBytesReadAsZeroAndFloatsStoreAtAnyOffset) {
    auto buffer = platform::NewSampleBuffer(16);
    ASSERT_EQ(buffer->Size(), 16u);
    // The condition offset + 4 <= 16 visits offsets 0, 4, 8 and 12, so the last float read ends
    // exactly on byte 16.
    for (std::size_t offset = 0; offset + 4 <= 16; offset += 4) EXPECT_EQ(buffer->SingleValue(offset), 0.0f);
    buffer->SetSingleValue(3, -0.75f);  // an odd offset works too
    EXPECT_EQ(buffer->SingleValue(3), -0.75f);
    // Growing from 16 to 24 bytes keeps the float at byte 3 and adds bytes 16 to 23 reading zero;
    // offset 20 is the last float that fits.
    buffer->SetSize(24);
    EXPECT_EQ(buffer->SingleValue(20), 0.0f);
    EXPECT_EQ(buffer->SingleValue(3), -0.75f);
}

TEST(SampleBuffer, AccessOutsideTheBufferIsAnOutOfBoundsError) {
    auto buffer = platform::NewSampleBuffer(8);
    try {
        // A float at byte 5 needs bytes 5 to 8, one byte past the 8-byte end.
        buffer->SingleValue(5);
        FAIL();
    } catch (const platform::FrameworkError& error) {
        EXPECT_EQ(error.Number(), platform::error_number::kOutOfBounds);
    }
    EXPECT_THROW(buffer->SetSingleValue(8, 1.0f), platform::FrameworkError);
    // The cast gives SIZE_MAX - 1, so offset + 4 wraps round to 2; the test expects the bounds
    // check to refuse it all the same.
    EXPECT_THROW(buffer->SetSingleValue(static_cast<std::size_t>(-2), 1.0f), platform::FrameworkError);
}

// Small buffers come from the heap, large ones straight from the system:
// both read 0.0 everywhere until written, and keep what was written when
// they grow or shrink across that line.
TEST(SampleBuffer, SmallAndLargeBuffersReadZeroAndKeepTheirContentsWhenResized) {
    // The sizes are 8 bytes, 4096 bytes, 3 MiB and 5 MiB + 12 bytes, which is 1310723 floats.
    for (std::size_t bytes : {std::size_t{8}, std::size_t{4096}, std::size_t{3} << 20, (std::size_t{5} << 20) + 12}) {
        SCOPED_TRACE(bytes);
        auto buffer = platform::NewSampleBuffer(bytes);
        ASSERT_EQ(buffer->Size(), bytes);
        const float* all = buffer->Singles(0, bytes / 4);
        std::size_t nonZero = 0;
        for (std::size_t k = 0; k < bytes / 4; ++k) nonZero += all[k] != 0.0f;
        EXPECT_EQ(nonZero, 0u);
        buffer->SetSingleValue(0, 0.5f);
        buffer->SetSingleValue(bytes - 4, -0.25f);

        platform::SampleBuffer copy = *buffer;
        // For 8 bytes this grows to 24, and bytes * 2 + 4 is the last float in the grown buffer.
        buffer->SetSize(bytes * 2 + 8);
        EXPECT_EQ(buffer->SingleValue(0), 0.5f);
        EXPECT_EQ(buffer->SingleValue(bytes - 4), -0.25f);
        EXPECT_EQ(buffer->SingleValue(bytes), 0.0f);
        EXPECT_EQ(buffer->SingleValue(bytes * 2 + 4), 0.0f);
        buffer->SetSize(4);
        EXPECT_EQ(buffer->SingleValue(0), 0.5f);
        EXPECT_EQ(copy.Size(), bytes);
        EXPECT_EQ(copy.SingleValue(bytes - 4), -0.25f);
    }
}

// A run of whole samples is checked once, as a whole.
TEST(SampleBuffer, SinglesChecksTheWholeRange) {
    auto buffer = platform::NewSampleBuffer(16);
    // The count is in floats, so 4 floats from byte 0 cover all 16 bytes, and writes through the
    // pointer show up in SingleValue.
    float* all = buffer->Singles(0, 4);
    all[3] = 2.0f;
    EXPECT_EQ(buffer->SingleValue(12), 2.0f);
    EXPECT_EQ(buffer->Singles(12, 1)[0], 2.0f);
    // An empty run that starts exactly at the end is accepted.
    EXPECT_NO_THROW(buffer->Singles(16, 0));
    // 4 floats from byte 4 would need bytes 4 to 19.
    EXPECT_THROW(buffer->Singles(4, 4), platform::FrameworkError);
    EXPECT_THROW(buffer->Singles(20, 0), platform::FrameworkError);
    // Byte 2 plus one float fits inside 16 bytes, yet Singles refuses it, unlike SingleValue at
    // byte 3.
    EXPECT_THROW(buffer->Singles(2, 1), platform::FrameworkError);
    // Here the float count times 4 overflows.
    EXPECT_THROW(buffer->Singles(0, static_cast<std::size_t>(-1)), platform::FrameworkError);
    // The const overload of Singles is bounds-checked as well.
    const auto& constant = *buffer;
    EXPECT_THROW(constant.Singles(0, 5), platform::FrameworkError);
}
