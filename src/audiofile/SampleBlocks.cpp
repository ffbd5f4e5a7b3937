/*
 * Converts blocks of samples between file bytes and floats for each Coding. The byte order is a
 * template argument, so the loops test it at compile time, and Decode and Encode only pick the
 * instantiation. Decoding 16- and 8-bit codes looks them up in tables filled once from the codec's
 * FromInt16 and FromOffset8; the other codings call the codec for each sample. Encoding uses the
 * codec's whole-number quantisers. An SSE2 path turns eight floats into 16-bit codes per step, and
 * the scalar form finishes the rest.
 */
#include "audiofile/SampleBlocks.h"

#include <array>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

using samplecodec::Coding;

namespace sampleblocks {

namespace {

template <bool Little>
inline std::uint16_t load16(const std::uint8_t* p) {
    // With bytes 0x12 0x34, the little-endian form gives 0x3412 and the big-endian form gives
    // 0x1234.
    return Little ? static_cast<std::uint16_t>(p[0] | p[1] << 8) : static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
template <bool Little>
inline std::uint32_t load32(const std::uint8_t* p) {
    const std::uint32_t b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
    return Little ? (b0 | b1 << 8 | b2 << 16 | b3 << 24) : (b3 | b2 << 8 | b1 << 16 | b0 << 24);
}
template <bool Little>
inline void store16(std::uint8_t* p, std::uint16_t v) {
    p[Little ? 0 : 1] = static_cast<std::uint8_t>(v);
    p[Little ? 1 : 0] = static_cast<std::uint8_t>(v >> 8);
}
template <bool Little>
inline void store32(std::uint8_t* p, std::uint32_t v) {
    // Byte k of the value, counted from the low end, goes to offset k in little-endian order and
    // to offset 3 - k in big-endian order.
    for (int k = 0; k < 4; ++k) p[Little ? k : 3 - k] = static_cast<std::uint8_t>(v >> (8 * k));
}

// Every 16-bit and 8-bit code converted once by the codec's own formula.
const std::array<float, 65536>& table16() {
    // A function-local static is built on the first call only, and C++ makes that initialisation
    // happen once even with several threads.
    static const std::array<float, 65536> table = [] {
        std::array<float, 65536> t{};
        for (std::uint32_t code = 0; code < 65536; ++code)
            t[code] = samplecodec::FromInt16(static_cast<std::int16_t>(static_cast<std::uint16_t>(code)));
        return t;
    }();
    return table;
}
const std::array<float, 256>& table8() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (std::uint32_t u = 0; u < 256; ++u) t[u] = samplecodec::FromOffset8(static_cast<std::uint8_t>(u));
        return t;
    }();
    return table;
}

template <bool Little>
void decode(Coding coding, const std::uint8_t* p, std::size_t count, float* out) {
    switch (coding) {
        case Coding::kFloat32:
            for (std::size_t k = 0; k < count; ++k, p += 4) {
                const std::uint32_t bits = load32<Little>(p);
                // The bits are copied unchanged, so any float, a NaN included, loads as it was
                // stored.
                std::memcpy(out + k, &bits, 4);
            }
            return;
        case Coding::kInt32:
            for (std::size_t k = 0; k < count; ++k, p += 4)
                out[k] = samplecodec::FromInt32(static_cast<std::int32_t>(load32<Little>(p)));
            return;
        case Coding::kInt24Wav:
        case Coding::kInt24Aiff:
            for (std::size_t k = 0; k < count; ++k, p += 3) {
                // The 24-bit codings carry their own byte order, so Split24 ignores Little. WAV
                // bytes 0x56 0x34 0x12 give high 0x1234 and low 0x56, the code 0x123456.
                const Parts24 parts = Split24(coding, p);
                out[k] = samplecodec::FromInt24(samplecodec::Join24(parts.high, parts.low));
            }
            return;
        case Coding::kInt16: {
            const auto& table = table16();
            for (std::size_t k = 0; k < count; ++k, p += 2) out[k] = table[load16<Little>(p)];
            return;
        }
        case Coding::kOffset8: {
            const auto& table = table8();
            for (std::size_t k = 0; k < count; ++k) out[k] = table[p[k]];
            return;
        }
        case Coding::kSigned8: {
            // Signed bytes turn into the offset form by their top bit.
            const auto& table = table8();
            // A signed byte 0x80 (-128) becomes index 0, which is -1.0; 0x7F becomes index 255,
            // which is +1.0.
            for (std::size_t k = 0; k < count; ++k) out[k] = table[p[k] ^ 0x80];
            return;
        }
    }
}

// RoundOffWhole of two single-precision values held as Doubles, as two
// 32-bit whole numbers in the low lanes (for values whose rounding fits).
inline __m128i roundOffWhole2(__m128d d) {
    // Clearing the sign bit gives |d|.
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), d);
    const __m128i whole = _mm_cvttpd_epi32(_mm_add_pd(magnitude, _mm_set1_pd(0.5)));
    // The compare sets all 64 bits of a negative lane. Shuffle 0x08 moves dwords 0 and 2 into
    // lanes 0 and 1, giving a mask of -1 or 0 for each result.
    const __m128i negative = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmplt_pd(d, _mm_setzero_pd())), 0x08);
    // (x ^ -1) - (-1) is -x, and with a mask of 0, x stays: whole 5 with a mask of -1 gives -6 + 1
    // = -5.
    return _mm_sub_epi32(_mm_xor_si128(whole, negative), negative);
}

// ToInt16Whole of two clipped values: the product and the difference in
// double precision, rounded to single precision, then rounded half away
// from zero; each lane does the very operations of the one-value form.
inline __m128i toInt16Whole2(__m128 values) {
    const __m128d d = _mm_sub_pd(_mm_mul_pd(_mm_cvtps_pd(values), _mm_set1_pd(samplecodec::kFullScale16)),
                                 _mm_set1_pd(0.5));
    // Narrowing to single precision and widening again matches the static_cast<float> of the
    // one-value form.
    return roundOffWhole2(_mm_cvtps_pd(_mm_cvtpd_ps(d)));
}

// The 16-bit codes of the first samples, eight at a time; returns how many
// it did (the rest are left to the one-value form).
template <bool Little>
std::size_t encode16Lanes(const float* v, std::size_t count, std::uint8_t* p) {
    std::size_t k = 0;
    for (; k + 8 <= count; k += 8, p += 16) {
        const __m128 first = _mm_loadu_ps(v + k), second = _mm_loadu_ps(v + k + 4);
        // movehl brings floats 2 and 3 down to the low half. Each conversion leaves two codes in
        // its low 64 bits, and unpacklo joins them as four codes in order.
        const __m128i low = _mm_unpacklo_epi64(toInt16Whole2(first), toInt16Whole2(_mm_movehl_ps(first, first)));
        const __m128i high =
            _mm_unpacklo_epi64(toInt16Whole2(second), toInt16Whole2(_mm_movehl_ps(second, second)));
        // Every code lies within -32768..32767, so the packing never saturates.
        __m128i codes = _mm_packs_epi32(low, high);
        // Big-endian output swaps the two bytes of each 16-bit code.
        if constexpr (!Little) codes = _mm_or_si128(_mm_slli_epi16(codes, 8), _mm_srli_epi16(codes, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), codes);
    }
    // This is a multiple of 8: with 20 samples, the lanes take 16 and the scalar loop takes the
    // last 4.
    return k;
}

template <bool Little>
void encode(Coding coding, const float* v, std::size_t count, std::uint8_t* p) {
    switch (coding) {
        case Coding::kFloat32:
            for (std::size_t k = 0; k < count; ++k, p += 4) {
                std::uint32_t bits;
                std::memcpy(&bits, v + k, 4);
                store32<Little>(p, bits);
            }
            return;
        case Coding::kInt32:
            for (std::size_t k = 0; k < count; ++k, p += 4)
                store32<Little>(p, static_cast<std::uint32_t>(samplecodec::ToInt32Whole(v[k])));
            return;
        case Coding::kInt24Wav:
        case Coding::kInt24Aiff:
            for (std::size_t k = 0; k < count; ++k, p += 3) {
                const std::int32_t s = samplecodec::ToInt24Whole(v[k]);
                // The upper 16 bits rounded toward minus infinity, and the low byte.
                const auto high = static_cast<std::uint16_t>(s >> 8);
                // -1 gives high 0xFFFF and low 0xFF, so the WAV bytes are FF FF FF.
                const auto low = static_cast<std::uint8_t>(s & 0xFF);
                if (coding == Coding::kInt24Wav) {
                    p[0] = low;
                    store16<true>(p + 1, high);
                } else {
                    store16<false>(p, high);
                    p[2] = low;
                }
            }
            return;
        case Coding::kInt16: {
            const std::size_t lanes = encode16Lanes<Little>(v, count, p);
            p += 2 * lanes;
            for (std::size_t k = lanes; k < count; ++k, p += 2)
                store16<Little>(p, static_cast<std::uint16_t>(samplecodec::ToInt16Whole(v[k])));
            return;
        }
        case Coding::kOffset8:
            for (std::size_t k = 0; k < count; ++k) p[k] = samplecodec::ToOffset8Whole(v[k]);
            return;
        case Coding::kSigned8:
            // Signed 8-bit is the offset code with its top bit flipped, the inverse of the
            // decoding lookup.
            for (std::size_t k = 0; k < count; ++k) p[k] = static_cast<std::uint8_t>(samplecodec::ToOffset8Whole(v[k]) ^ 0x80);
            return;
    }
}

}  // namespace

float RaisePeak(float peak, const float* values, std::size_t count) {
    // Four independent maxima let the comparisons of neighbouring values run at once. Leftovers
    // after the last group of four go to m0, and the four are folded together at the end.
    float m0 = peak, m1 = peak, m2 = peak, m3 = peak;
    auto raise = [](float& m, float value) {
        const float a = std::fabs(value);
        if (a > m) m = a;
    };
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        raise(m0, values[k]);
        raise(m1, values[k + 1]);
        raise(m2, values[k + 2]);
        raise(m3, values[k + 3]);
    }
    for (; k < count; ++k) raise(m0, values[k]);
    raise(m0, m1);
    raise(m2, m3);
    raise(m0, m2);
    return m0;
}

Parts24 Split24(Coding coding, const std::uint8_t* p) {
    // WAV: the low byte, then the upper 16 bits little-endian; AIFF: the upper
    // 16 bits big-endian, then the low byte.
    if (coding == Coding::kInt24Wav) return {static_cast<std::int16_t>(load16<true>(p + 1)), p[0]};
    return {static_cast<std::int16_t>(load16<false>(p)), p[2]};
}

void Decode(Coding coding, bool littleEndian, const std::uint8_t* bytes, std::size_t count, float* out) {
    if (littleEndian)
        decode<true>(coding, bytes, count, out);
    else
        decode<false>(coding, bytes, count, out);
}

void Encode(Coding coding, bool littleEndian, const float* values, std::size_t count, std::uint8_t* out) {
    if (littleEndian)
        encode<true>(coding, values, count, out);
    else
        encode<false>(coding, values, count, out);
}

}  // namespace sampleblocks
