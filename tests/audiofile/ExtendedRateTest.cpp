/*
 * Checks DecodeExtendedRate, which turns the exponent word and eight mantissa bytes of an 80-bit
 * extended float into whole hertz. It is tested both on raw bytes and on values built by
 * EncodeExtended80. The cases cover exact common rates, dropped fractions, zero for negative or
 * sub-1 rates, and keeping only the low 32 bits of huge values.
 */
#include "audiofile/ExtendedRate.h"
#include "support/SoundFileBytes.h"

#include <gtest/gtest.h>

namespace {
std::int32_t decode(const Extended80& e) { return DecodeExtendedRate(e.exponentWord, e.mantissa); }
}  // namespace

TEST(ExtendedRate, The44100HzOfEveryAiffFileDecodesFromItsBytes) {
    // The exponent word minus 16382 is the count of whole bits. Here 16398 leaves 16, and the top
    // 16 mantissa bits, 0xAC44, are 44100.
    EXPECT_EQ(DecodeExtendedRate(16398, {0xAC, 0x44, 0, 0, 0, 0, 0, 0}), 44100);
}

TEST(ExtendedRate, CommonRatesDecodeExactly) {
    for (double rate : {8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 1.0})
        EXPECT_EQ(decode(EncodeExtended80(rate)), static_cast<std::int32_t>(rate)) << rate;
}

TEST(ExtendedRate, TheFractionIsDropped) {
    EXPECT_EQ(decode(EncodeExtended80(44100.5)), 44100);
    EXPECT_EQ(decode(EncodeExtended80(22050.999)), 22050);
    EXPECT_EQ(decode(EncodeExtended80(1.75)), 1);
}

TEST(ExtendedRate, RatesBelowOneHertzAndNegativeRatesGiveZero) {
    struct Case {
        const char* name;
        std::int16_t word;
    } cases[] = {
        {"exponent word 16382: below 1", 16382},
        {"exponent word 0", 0},
        {"sign bit set on 44100", static_cast<std::int16_t>(0xC00E)},
        {"sign bit set, exponent 0", static_cast<std::int16_t>(0x8000)},
    };
    // 16382 leaves no whole bits. 0xC00E is 16398 with the sign bit set, so even the mantissa that
    // gives 44100 yields 0.
    for (const auto& c : cases) EXPECT_EQ(DecodeExtendedRate(c.word, {0xAC, 0x44, 0, 0, 0, 0, 0, 0}), 0) << c.name;
}

TEST(ExtendedRate, OnlyTheLow32BitsOfAHugeRateRemain) {
    // 2^32 + 5 Hz: 33 whole bits, of which the top one is cut off.
    EXPECT_EQ(decode(EncodeExtended80(4294967301.0)), 5);
    // 64 or more whole bits keep the whole mantissa.
    EXPECT_EQ(DecodeExtendedRate(16382 + 64, {0x80, 0, 0, 0, 0x12, 0x34, 0x56, 0x78}), 0x12345678);
    // Past 64 whole bits the mantissa is not shifted any further, so 200 bits gives the same low
    // word as 64.
    EXPECT_EQ(DecodeExtendedRate(16382 + 200, {0x80, 0, 0, 0, 0x12, 0x34, 0x56, 0x78}), 0x12345678);
}
