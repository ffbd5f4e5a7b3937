#pragma once

#include "engine/AntiAliasFilter.h"
#include "platform/BackgroundThread.h"
#include "platform/Currency.h"
#include "platform/SampleBuffer.h"

#include <cstdint>
#include <memory>

namespace engine {

// How a run resamples the loaded and stretched sound.
struct ResamplePlan {
    std::int32_t channels = 1;
    std::int32_t destlen = 0;       // samples of the stretched sound
    std::int32_t outputLength = 0;  // samples of the result
    std::int32_t span = 0;          // outputLength - channels: the index mapped to the last position
    std::int32_t end = 0;           // sample index past the last output frame
    bool inPlace = false;           // the result overwrites the stretched sound
    // One past the last sample read for the output frame at sample index k.
    std::int32_t FurthestRead(std::int32_t k) const;
    // The sample index of the last output frame (0 for no output).
    std::int32_t LastFrame() const { return outputLength > 0 ? (outputLength - 1) / channels * channels : 0; }
};
// `exclusive`: nothing but the run holds `y`.
ResamplePlan PlanResample(platform::Currency resampleRatio, const platform::SampleBuffer& y, bool exclusive);

// A resampling in place running on a core of its own, in order, behind the
// filter as it publishes its samples (or on a finished sound). The thread
// shares everything it reads or writes (the sound, the filter's frontier, its
// own output), so nothing it touches can go before it.
class ResampleAhead {
public:
    ResampleAhead(const ResamplePlan& plan, const platform::SampleBufferPtr& y,
                  std::shared_ptr<const platform::Frontier> filtered);
    ~ResampleAhead();  // stops and waits
    ResampleAhead(const ResampleAhead&) = delete;
    ResampleAhead& operator=(const ResampleAhead&) = delete;

    // The resampling of the run about to start behind `filter`, when it will
    // be done in place; null otherwise.
    static std::unique_ptr<ResampleAhead> StartInPlace(platform::Currency resampleRatio, bool exclusive,
                                                       const FilterAhead& filter);

    const ResamplePlan& Plan() const { return plan_; }
    // Waits, giving the event loop its turns, until `samples` output samples are made.
    void WaitFor(std::int64_t samples) { thread_->WaitFor(made_->samples, samples); }
    // The largest absolute output value, once every sample is made.
    float Peak() const { return made_->peak; }

    // What the thread hands back: the output samples made so far, from the
    // first, and the peak, written before the last of them is published.
    struct Made {
        platform::Frontier samples;
        float peak = 0.0f;
    };

private:
    const ResamplePlan plan_;
    const std::shared_ptr<Made> made_ = std::make_shared<Made>();
    std::unique_ptr<platform::BackgroundThread> thread_;
};

// The resampling stage of a transposing run: reads the stretched `y` at the
// speed that gives the wanted length (the source's when resampleRatio is 0,
// else the source's times it) by straight-line interpolation, raises `peak`
// to the largest absolute output value, and makes the result the new `y`
// with `destlen` its length. While it runs, `sourcelen` holds the output
// length; it gets the source's length back at the end, on a cancel and on an
// error. False when the run was cancelled.
// `ahead`, when given, is the resampling that already follows the filter.
bool Stage_Resample(platform::Currency resampleRatio, float& peak, ResampleAhead* ahead = nullptr);

}  // namespace engine
