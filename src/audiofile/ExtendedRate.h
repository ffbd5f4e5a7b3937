#pragma once

#include <array>
#include <cstdint>

// The sample rate of an AIFF COMM chunk is an 80-bit extended float: a
// sign-and-exponent word and a 64-bit mantissa, most significant byte first.
// The program keeps only its whole hertz: the integer part of the value, its
// sign ignored, cut to the low 32 bits. Values below 1 Hz (an exponent word of
// 16382 or less, or a set sign bit) give 0.
std::int32_t DecodeExtendedRate(std::int16_t exponentWord, const std::array<std::uint8_t, 8>& mantissa);
