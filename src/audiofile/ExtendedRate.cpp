#include "audiofile/ExtendedRate.h"

std::int32_t DecodeExtendedRate(std::int16_t exponentWord, const std::array<std::uint8_t, 8>& mantissa) {
    std::uint64_t m = 0;
    for (std::uint8_t byte : mantissa) m = (m << 8) | byte;

    // The number of leading mantissa bits that lie before the binary point.
    // The word is taken as signed, so a negative rate has no such bits.
    const int wholeBits = exponentWord - 16382;
    std::uint64_t whole = 0;
    if (wholeBits >= 64) {
        whole = m;
    } else if (wholeBits > 0) {
        whole = m >> (64 - wholeBits);
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole));
}
