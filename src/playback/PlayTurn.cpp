/*
 * A file-wide flag hands out one turn at a time; construction pumps the event loop until the flag
 * clears, and only the holder's first Release clears it.
 */
#include "playback/PlayTurn.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace playback {

namespace {
bool taken = false;
}

PlayTurn::PlayTurn() {
    while (taken) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    taken = true;
    held_ = true;
}

void PlayTurn::Release() {
    if (!held_) return;
    held_ = false;
    taken = false;
}

bool PlayTurn::Taken() { return taken; }

}  // namespace playback
