#pragma once

#include <QPoint>
#include <QWidget>
#include <cstdint>

struct xcb_connection_t;

// Another client of the X server the tests run on: a connection of its own
// with a small window of its own, as another program would have. It can take
// the input focus from the program, hand it back to one of the program's
// windows (as the user or a window manager would), and move and press the
// pointer through the server, so that the program gets real input events
// from the server rather than events made up inside it.
class OtherXClient {
public:
    // Connects to the display the program uses; Connected() says whether
    // that worked.
    OtherXClient();
    ~OtherXClient();
    OtherXClient(const OtherXClient&) = delete;
    OtherXClient& operator=(const OtherXClient&) = delete;

    bool Connected() const { return connection_ != nullptr; }

    // Gives the input focus to this client's own window.
    void TakeFocus();
    // Gives the input focus to one of the program's windows.
    void FocusWindow(const QWidget& window);
    // The same, and presses `button` in the same breath, so that the program
    // reads both before it has answered either: what it gets when a window
    // manager activates the window for a press and then lets the press
    // through.
    void FocusWindowThenPress(const QWidget& window, int button);

    // The pointer, at a position on the screen; buttons are X's numbers (1
    // left, 2 middle, 3 right).
    void MovePointer(QPoint global);
    void Press(int button);
    void Release(int button);

private:
    void flush();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t window_ = 0;
};
