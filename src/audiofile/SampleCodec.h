#pragma once

#include "shared/Math.h"

#include <cmath>
#include <cstdint>

// One sample between its file code and the work buffer's float. Integer codes
// of n bits load as (S + 0.5) / (2^(n-1) - 0.5), so the most negative code is
// exactly -1.0 and the most positive exactly +1.0; saving applies the inverse
// to a value already clipped to -1.0..+1.0. Every quotient and product is
// formed in double precision and stored as a float.
namespace samplecodec {

inline constexpr double kFullScale32 = 2147483647.5;
inline constexpr double kFullScale24 = 8388607.5;
inline constexpr double kFullScale16 = 32767.5;
inline constexpr double kFullScale8 = 127.5;

// The largest 24-bit code the writer produces: its upper 16 bits are capped.
inline constexpr std::int32_t kMax24BitWritten = 32767 * 256;

// How one sample stands in the file: the resolution picks the coding; at 32
// bits the float flag decides, at 8 and 24 bits the file type.
enum class Coding { kFloat32, kInt32, kInt24Wav, kInt24Aiff, kInt16, kOffset8, kSigned8 };

inline Coding CodingOf(std::int16_t bits, bool float32, bool wavfile) {
    switch (bits) {
        case 32: return float32 ? Coding::kFloat32 : Coding::kInt32;
        case 24: return wavfile ? Coding::kInt24Wav : Coding::kInt24Aiff;
        case 16: return Coding::kInt16;
        default: return wavfile ? Coding::kOffset8 : Coding::kSigned8;
    }
}

inline float FromInt32(std::int32_t s) { return static_cast<float>((s + 0.5) / kFullScale32); }
inline float FromInt24(std::int32_t s) { return static_cast<float>((s + 0.5) / kFullScale24); }
inline float FromInt16(std::int16_t s) { return static_cast<float>((s + 0.5) / kFullScale16); }
// 8-bit codes in offset form: 0 is the most negative, 128 the middle.
inline float FromOffset8(std::uint8_t u) { return static_cast<float>((u - 127.5) / kFullScale8); }

// A 24-bit sample is read as its low byte and its upper 16 bits.
inline std::int32_t Join24(std::int16_t high, std::uint8_t low) { return high * 256 + low; }

inline std::int32_t ToInt32(float v) {
    const float s = Math::RoundOff(static_cast<float>(v * kFullScale32 - 0.5));
    // +1.0 rounds to 2^31 in single precision, one past the largest code.
    if (s >= 2147483648.0f) return 2147483647;
    return static_cast<std::int32_t>(s);
}

inline std::int32_t ToInt24(float v) {
    std::int32_t s = static_cast<std::int32_t>(Math::RoundOff(static_cast<float>(v * kFullScale24 - 0.5)));
    if (s / 256.0 > 32767) s = kMax24BitWritten;
    return s;
}

// The upper 16 bits of a 24-bit code, rounded toward minus infinity, and the
// low byte that remains.
inline std::int16_t High24(std::int32_t s) {
    const std::int32_t high = s >= 0 ? s / 256 : -((-s + 255) / 256);
    return static_cast<std::int16_t>(high);
}
inline std::uint8_t Low24(std::int32_t s) { return static_cast<std::uint8_t>(s - 256 * High24(s)); }

inline std::int16_t ToInt16(float v) {
    return static_cast<std::int16_t>(Math::RoundOff(static_cast<float>(v * kFullScale16 - 0.5)));
}

inline std::uint8_t ToOffset8(float v) {
    return static_cast<std::uint8_t>(Math::RoundOff(static_cast<float>(v * kFullScale8 + kFullScale8)));
}

// Math::RoundOff(v) as a whole number, for the finite values the writer
// quantises (|v| at most 2^31). |v| + 0.5 is exact in double precision and,
// being positive, its floor is its truncation; the whole number it gives is
// exactly what RoundOff's single-precision result holds, since below 2^24 a
// float holds every whole number and above it v is whole already.
inline std::int64_t RoundOffWhole(float v) {
    const double d = v;
    const auto whole = static_cast<std::int64_t>(std::fabs(d) + 0.5);
    // The sign goes back on without a branch: audio changes sign too often
    // for one to be guessed.
    const std::int64_t negative = -static_cast<std::int64_t>(d < 0);
    return (whole ^ negative) - negative;
}

// The quantisers above in whole-number arithmetic, for the writer's blocks:
// the same products and roundings, the same codes.
inline std::int32_t ToInt32Whole(float v) {
    const std::int64_t s = RoundOffWhole(static_cast<float>(v * kFullScale32 - 0.5));
    if (s >= 2147483648LL) return 2147483647;
    return static_cast<std::int32_t>(s);
}
inline std::int32_t ToInt24Whole(float v) {
    const auto s = static_cast<std::int32_t>(RoundOffWhole(static_cast<float>(v * kFullScale24 - 0.5)));
    // s / 256.0 > 32767, for a whole s.
    return s > kMax24BitWritten ? kMax24BitWritten : s;
}
inline std::int16_t ToInt16Whole(float v) {
    return static_cast<std::int16_t>(RoundOffWhole(static_cast<float>(v * kFullScale16 - 0.5)));
}
inline std::uint8_t ToOffset8Whole(float v) {
    return static_cast<std::uint8_t>(RoundOffWhole(static_cast<float>(v * kFullScale8 + kFullScale8)));
}

}  // namespace samplecodec
