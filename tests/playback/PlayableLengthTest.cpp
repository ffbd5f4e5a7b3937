/*
 * Tests PlayableBytes against a table of cases. The count it returns keeps the whole sound when
 * there is room. Otherwise it is cut to a whole number of frames. In every case, adding one block,
 * the smaller of that count and one second, stays within 2147483647.
 */
#include "playback/PlayableLength.h"

#include <gtest/gtest.h>

using playback::PlayableBytes;

TEST(PlayableBytes, KeepsEverySoundThePositionsCanAddressAndCutsTheRestOnAFrame) {
    constexpr std::int64_t kMax = 2147483647;
    constexpr std::int64_t kStereoSecond = 44100 * 2 * 4;
    struct Case {
        const char* name;
        std::int64_t sound, oneSecond, frame, expected;
    };
    // In "beyond the limit", 2147483647 - 352800 = 2147130847, which rounds down to 2147130840
    // frames of 8 bytes. In "both too long", 2147483647 / 2 = 1073741823, which rounds down to
    // 1073741816.
    const Case cases[] = {
        {"a short sound", 4000, kStereoSecond, 8, 4000},
        {"a sound of ten seconds", 10 * kStereoSecond, kStereoSecond, 8, 10 * kStereoSecond},
        {"just inside the limit", kMax - kStereoSecond - 7, kStereoSecond, 8, kMax - kStereoSecond - 7},
        {"beyond the limit", 3'000'000'000, kStereoSecond, 8, (kMax - kStereoSecond) / 8 * 8},
        {"mono beyond the limit", 3'000'000'000, 44100 * 4, 4, (kMax - 44100 * 4) / 4 * 4},
        {"a second too long to address", 4000, 8'000'000'000, 8, 4000},
        {"both too long", 3'000'000'000, 8'000'000'000, 8, kMax / 2 / 8 * 8},
        {"nothing", 0, kStereoSecond, 8, 0},
    };
    for (const Case& c : cases) {
        std::int32_t playable = PlayableBytes(c.sound, c.oneSecond, c.frame);
        EXPECT_EQ(playable, c.expected) << c.name;
        // The feed's furthest position, one block past the end, stays 32-bit.
        std::int64_t block = std::min<std::int64_t>(playable, c.oneSecond);
        EXPECT_LE(playable + block, kMax) << c.name;
    }
}
