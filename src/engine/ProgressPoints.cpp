#include "engine/ProgressPoints.h"

#include "platform/NumberText.h"
#include "shared/MainWindow.h"

#include <cmath>

namespace engine {

bool ProgressPoints::reached() {
    if (Module1.canceltask) {
        Module1.canceltask = false;
        return true;
    }
    threshold_ += Module1.interval;
    ShowProgress();
    return false;
}

void ShowProgress() {
    MainWindowControls& window = MainWindow();
    Control& button = Module1.previewing ? window.Button_Preview() : window.Button_Save();
    button.SetText(platform::NumberToText(std::round(Module1.progbar)) + "%");
}

}  // namespace engine
