#include "engine/ProgressPoints.h"

#include "platform/NumberText.h"
#include "shared/MainWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

bool ProgressPoints::reached() {
    if (TakeCancelRequest()) return true;
    // Near the longest sound an index can count the next threshold would
    // pass the largest index; there it stays, and no later point comes.
    threshold_ = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{threshold_} + Module1.interval, std::numeric_limits<std::int32_t>::max()));
    ShowProgress();
    return false;
}

void ShowProgress() {
    MainWindowControls& window = MainWindow();
    Control& button = Module1.previewing ? window.Button_Preview() : window.Button_Save();
    button.SetText(platform::NumberToText(std::round(Module1.progbar)) + "%");
}

}  // namespace engine
