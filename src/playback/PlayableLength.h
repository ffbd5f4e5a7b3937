#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace playback {

// How many bytes of a sound playback can address. Byte positions in the sound
// are 32-bit, and the feed reads up to one block past the end; a sound too
// long for them plays as far as they reach, ending on a whole frame, rather
// than overflowing. Every sound a 32-bit size can hold at a real sample rate
// fits, less its last second or so at most.
inline std::int32_t PlayableBytes(std::int64_t soundBytes, std::int64_t oneSecond, std::int64_t frameBytes) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t limit = oneSecond >= kMax / 2 ? kMax / 2 : kMax - oneSecond;
    limit -= limit % std::max<std::int64_t>(frameBytes, 1);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(soundBytes, 0, limit));
}

}  // namespace playback
