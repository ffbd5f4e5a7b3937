/*
 * Three plain loops over interleaved samples: a clamp to [-1, 1], a low-pass of two cascaded
 * second-order sections run channel by channel from zero state, and a linear-interpolation
 * resampler that writes a new vector and raises a peak the caller holds.
 */
#pragma once

// The filter and the resampler in their plain one-sample forms, written out
// as they read step by step: the references the engine's fast loops must
// match bit for bit.
#include "engine/AntiAliasFilter.h"
#include "shared/MathExtra.h"

#include <cmath>
#include <cstdint>
#include <vector>

inline float clip(float v) {
    if (v > 1.0f) return 1.0f;
    if (v < -1.0f) return -1.0f;
    return v;
}

// The low-pass, channel after channel, in place.
inline void plainFilter(std::vector<float>& y, std::int32_t destlen, std::int32_t ch, const engine::AntiAliasDesign& d) {
    for (std::int32_t c = 0; c < ch; ++c) {
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
        for (std::int32_t i = 0; i <= destlen - 1; i += ch) {
            const double u = y[static_cast<std::size_t>(i + c)];
            // Each section is in transposed form, with products and sums in double but both state
            // values stored as float after every sample; that rounding is part of what a fast loop
            // has to reproduce.
            const double w = static_cast<double>(d.a0) * u + s1;
            s1 = static_cast<float>((static_cast<double>(d.a1) * u + static_cast<double>(d.b1) * w) + s2);
            s2 = static_cast<float>(static_cast<double>(d.a2) * u + static_cast<double>(d.b2) * w);
            const double o = static_cast<double>(d.c0) * w + s3;
            s3 = static_cast<float>((static_cast<double>(d.c1) * w + static_cast<double>(d.d1) * o) + s4);
            s4 = static_cast<float>(static_cast<double>(d.c2) * w + static_cast<double>(d.d2) * o);
            y[static_cast<std::size_t>(i + c)] = clip(static_cast<float>(o));
        }
    }
}

// The resampler by straight-line interpolation.
inline std::vector<float> plainResample(const std::vector<float>& y, std::int32_t destlen, std::int32_t outputLength,
                                 std::int32_t ch, float& peak) {
    std::vector<float> out(static_cast<std::size_t>(outputLength), 0.0f);
    const std::int32_t span = outputLength - ch;
    for (std::int32_t i = 0; i <= outputLength - 1; i += ch) {
        const float fraction = span > 0 ? static_cast<float>(static_cast<double>(i) / span) : 0.0f;
        // X runs from 0 to destlen - 1 and j is the frame start at or below it. For mono with 1000
        // outputs from 2000 samples, i = 999 gives fraction 1, X = 1999 and j = 1999, so the right
        // neighbour y[2000] lies past destlen: y needs ch spare samples.
        const double X = static_cast<double>(destlen - 1) * fraction;
        const auto j = static_cast<std::int32_t>(std::floor(X / ch) * ch);
        for (std::int32_t c = 0; c < ch; ++c) {
            const float left = y[static_cast<std::size_t>(j + c)];
            const float right = y[static_cast<std::size_t>(j + c + ch)];
            const float value = clip(Math::FindYForX(X + c, j + c, left, j + c + ch, right));
            // peak is only ever raised, so the value passed in acts as a floor.
            if (std::abs(value) > peak) peak = std::abs(value);
            out[static_cast<std::size_t>(i + c)] = value;
        }
    }
    return out;
}
