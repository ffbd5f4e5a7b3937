#pragma once

#include "platform/Currency.h"

#include <cstdint>

namespace engine {

// Everything the stretch and the resampler need, worked out once per run
// from the time factor, the cycle length, the transposition, the algorithm
// and the loaded sound.
struct StretchParameters {
    platform::Currency timeRatio;       // r: time factor / 100
    platform::Currency pitchRatio;      // q: from the pitch table; 0 when not transposing
    platform::Currency stretch;         // s: how much the stretch stage lengthens the sound
    platform::Currency resampleRatio;   // r0: 0 keeps the source length, else r
    std::int32_t destlen = 0;           // samples of the stretched sound
    std::int32_t channels = 1;          // ch
    std::int32_t cycle = 0;             // C, frames
    bool cycleShortened = false;        // the sound is shorter than one cycle
    float cycleCount = 0;               // F / C, or 1 for a shortened cycle
    float spread = 0;                   // k
    std::int32_t stepLength = 0;        // P, source frames per segment
    float segmentLength = 0;            // L, output frames per segment
    std::int32_t incomingStart = 0;     // B0, sample index of the first incoming head
    float firstTarget = 0;              // running end of the first segment
    std::int32_t firstBoundary = 0;     // output sample index where it ends
    bool revised = true;                // REVISED (True) or CLASSIC
};

// The pitch ratio for a transposition of n semitones (two decimals); 0 for
// an n outside -24..24 or for 0.
platform::Currency PitchRatio(std::int32_t n);

// The resampler's output length in whole frames: the source's frames times
// the resample ratio, rounded up.
double ResampledFrames(std::int32_t sourcelen, std::int32_t ch, platform::Currency resampleRatio);

// Works the parameters out for a sound of `sourcelen` samples of `channels`
// channels. Pure: touches no shared state and no control. A stretched or
// resampled sound too long to count in samples is refused with an error.
StretchParameters ComputeStretchParameters(platform::Currency timeFactor, std::int32_t cycleLength,
                                           std::int32_t transposition, bool revised,
                                           std::int32_t sourcelen, std::int32_t channels);

// The parameter stage of a run: works the parameters out for the loaded
// sound, sets `destlen`, shows a shortened cycle in EditField2, makes the
// new `y` (with two spare frames when transposing) and the stretch stage's
// progress rate.
StretchParameters Stage_Parameters(platform::Currency timeFactor, std::int32_t cycleLength,
                                   std::int32_t transposition, bool revised);

}  // namespace engine
