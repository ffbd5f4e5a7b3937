#pragma once

namespace playback {

// Lets one Sound_Play run at a time. A Sound_Play on the preview worker may
// be suspended at a yield while it copies its first block; a Play click on
// the event loop then waits here, running the event loop (and with it the
// worker) until the earlier call has given up its turn.
//
// Only the worker's copy can be suspended, and a turn is never held across a
// modal box, so the one who waits is always on the event loop.
class PlayTurn {
public:
    PlayTurn();
    ~PlayTurn() { Release(); }
    PlayTurn(const PlayTurn&) = delete;
    PlayTurn& operator=(const PlayTurn&) = delete;

    // Gives up the turn early (before a modal message box).
    void Release();

    // True while some caller holds a turn.
    static bool Taken();

private:
    bool held_ = false;
};

}  // namespace playback
