/*
 * Holds the process-wide dialogs and makes Qt's on first use when none are installed, including
 * after InstallDialogs(nullptr).
 */
#include "platform/Dialogs.h"

#include "platform/QtDialogs.h"

namespace platform {

namespace {
std::shared_ptr<Dialogs>& installed() {
    static std::shared_ptr<Dialogs> dialogs;
    return dialogs;
}
}  // namespace

Dialogs& CurrentDialogs() {
    if (!installed()) installed() = std::make_shared<QtDialogs>();
    return *installed();
}

void InstallDialogs(std::shared_ptr<Dialogs> dialogs) { installed() = std::move(dialogs); }

}  // namespace platform
