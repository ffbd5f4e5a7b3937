#pragma once

#include "platform/BackgroundThread.h"
#include "platform/SampleBuffer.h"

#include <array>
#include <cstdint>
#include <memory>

namespace engine {

// A fourth-order Chebyshev type I low-pass as two second-order sections,
// designed by the bilinear transform with a prewarped cutoff. Every value is
// kept in single precision, as the filter has always stored it.
struct AntiAliasDesign {
    float fc = 0;                  // cutoff in hertz
    float v = 0;                   // 0.25
    float T = 0;                   // prewarped cutoff
    float S = 0;                   // SinH(v)
    float C2 = 0;                  // CosH(v) squared
    std::array<float, 4> A{};      // A0..A3
    float T2 = 0;                  // T squared
    // Section 1: feed-forward a0..a2, feedback b1, b2 (added, not subtracted).
    float g1 = 0, a0 = 0, a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    // Section 2: feed-forward c0..c2, feedback d1, d2.
    float g2 = 0, c0 = 0, c1 = 0, c2 = 0, d1 = 0, d2 = 0;
};

// The design for raising the pitch by n semitones at sampleRate hertz: the
// cutoff lies n semitones below half the sample rate, so nothing above it
// can be moved past half the sample rate by the resampler.
AntiAliasDesign DesignAntiAliasFilter(std::int32_t n, double sampleRate);

// The filter running on a core of its own over the `destlen` samples of `y`
// in place, one channel after the other, behind the stretch as it publishes
// its samples in `stretched`. The thread shares everything it reads or
// writes (the sound, both frontiers), so nothing it touches can go before it.
class FilterAhead {
public:
    FilterAhead(const AntiAliasDesign& design, const platform::SampleBufferPtr& y, std::int32_t destlen,
                std::int32_t channels, std::shared_ptr<const platform::Frontier> stretched);
    ~FilterAhead();  // stops and waits
    FilterAhead(const FilterAhead&) = delete;
    FilterAhead& operator=(const FilterAhead&) = delete;

    // Waits, giving the event loop its turns, until the passes have got to
    // `position`, counted as c x destlen + i for sample i of channel pass c.
    void WaitFor(std::int64_t position) { thread_->WaitFor(*filtered_, position); }
    // The same count, for a stage following on another core (for a mono or
    // stereo sound it is also how many samples are filtered in every channel).
    std::shared_ptr<const platform::Frontier> Filtered() const { return filtered_; }

private:
    const std::shared_ptr<platform::Frontier> filtered_ = std::make_shared<platform::Frontier>();
    std::unique_ptr<platform::BackgroundThread> thread_;
};

// The filter stage: runs the design over the `destlen` samples of `y` in
// place, one channel after the other, or follows a filter already running.
// False when the run was cancelled.
bool Stage_Filter(const AntiAliasDesign& design, FilterAhead* ahead = nullptr);

}  // namespace engine
