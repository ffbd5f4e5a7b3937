#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// The gains of the two heads at each fade position of a segment. They depend
// only on the position and on D = L x ch - 1, which is fixed for a run, and
// every segment walks the same positions from 0: so each pair is worked out
// once, the first time a segment reaches its position, by the very formula
// (the same sin() of the same argument under REVISED), and read back after.
// Positions beyond the table's capacity (a segment of over a million frames,
// which only a stretch very near 1 gives) are worked out every time.
class CrossfadeGains {
public:
    struct Pair {
        float outgoing;  // gA
        float incoming;  // gB
    };

    CrossfadeGains(bool revised, double D, std::size_t capacity = kDefaultCapacity);

    // The gains at fade position `fade` (samples made in the segment), the
    // `frame`-th frame of the segment. Frames are asked for in order from 0
    // within each segment.
    Pair At(std::int32_t fade, std::int32_t frame) {
        const auto k = static_cast<std::size_t>(frame);
        if (k < table_.size()) return table_[k];
        return extend(fade, k);
    }

    // The gains by the formula, without the table.
    static Pair Direct(bool revised, double D, std::int32_t fade);

    static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 20;

private:
    Pair extend(std::int32_t fade, std::size_t frame);

    bool revised_;
    double D_;
    std::size_t capacity_;
    std::vector<Pair> table_;
};

}  // namespace engine
