#pragma once

#include "shared/Module1.h"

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

    // The last index that passes without a progress point; after CancelAt(i)
    // it is at least i.
    std::int32_t Threshold() const { return threshold_; }

    // The filter starts counting afresh for each channel.
    void Restart() { threshold_ = Module1.interval; }

private:
    bool reached();
    std::int32_t threshold_;
};

// The caption of Button_Preview (preview run) or Button_Save (save run)
// becomes `progbar` as a whole percent.
void ShowProgress();

}  // namespace engine
