#pragma once

#include "platform/CooperativeThread.h"
#include "shared/Module1.h"
#include "shared/RepeatedAddition.h"

#include <algorithm>

#include <cstdint>

namespace engine {

// The progress points of one stage loop: every `interval` loop samples the
// run looks for a cancel request and shows its progress in the caption of
// the button that started it. Between points it costs one comparison.
class ProgressPoints {
public:
    ProgressPoints() : threshold_(Module1.interval) {}

    // Call at the top of each loop pass with the loop's sample index. True
    // when the run must stop here; the request has then been cleared.
    bool CancelAt(std::int32_t index) {
        if (index <= threshold_) return false;
        return reached();
    }

    // For work the run does before its loop passes its points: true when a
    // cancel request is met at one of the points the loop would have passed
    // before getting to `index`, the request then cleared. Neither the
    // points nor the bar move; the loop shows them when it passes them.
    bool CancelledBefore(std::int32_t index) { return index > threshold_ && TakeCancelRequest(); }

    // The last index that passes without a progress point; after CancelAt(i)
    // it is at least i.
    std::int32_t Threshold() const { return threshold_; }

    // The filter starts counting afresh for each channel.
    void Restart() { threshold_ = Module1.interval; }

    // The progress points and the cancel of a loop of one pass per `step`
    // samples over `length` samples, as that loop has them, while the passes
    // themselves are made on other cores: at each point reached(i, passes)
    // hears that the loop has got to index i (past its end after the last
    // pass) with `passes` more passes, and waits for them and shows the bar.
    // False when the run must stop.
    template <typename Reached>
    bool FollowPoints(std::int32_t length, std::int32_t step, Reached&& reached) {
        std::int32_t i = 0;
        while (i <= length - 1) {
            if (CancelAt(i)) return false;
            // At least one pass, then on to the first past the threshold.
            const std::int32_t limit = std::min(threshold_, length - 1);
            const std::int32_t passes = i <= limit ? (limit - i) / step + 1 : 1;
            i += passes * step;
            reached(i, passes);
            platform::YieldIfSliceUsed();
        }
        return true;
    }

    // The same where the bar grows by the progress rate once per pass, added
    // up as the passes would add it, and waitFor(i) waits until the samples
    // before index i are made.
    template <typename WaitFor>
    bool FollowPasses(std::int32_t length, std::int32_t step, WaitFor&& waitFor) {
        const double progbarrate = Module1.progbarrate;
        return FollowPoints(length, step, [&](std::int32_t i, std::int32_t passes) {
            waitFor(std::min(i, length));
            Module1.progbar = AddRepeatedly(Module1.progbar, progbarrate, passes);
        });
    }

    // True when a cancel request is waiting; it is then cleared, as only
    // the routine that honours it may.
    static bool TakeCancelRequest() {
        if (!Module1.canceltask) return false;
        Module1.canceltask = false;
        return true;
    }

private:
    bool reached();
    std::int32_t threshold_;
};

// The caption of Button_Preview (preview run) or Button_Save (save run)
// becomes `progbar` as a whole percent.
void ShowProgress();

}  // namespace engine
