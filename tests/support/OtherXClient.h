#pragma once

#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <initializer_list>

struct xcb_connection_t;

// X keysyms of the keys the tests type; a printable Latin-1 character is its
// own keysym ('e', '7').
namespace keysym {
inline constexpr std::uint32_t kBackSpace = 0xff08;
inline constexpr std::uint32_t kReturn = 0xff0d;
inline constexpr std::uint32_t kEnd = 0xff57;
inline constexpr std::uint32_t kControl = 0xffe3;
}  // namespace keysym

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

    // Keys, by X keysym ("e" is 0x65, Control_L 0xffe3), to whichever window
    // has the input focus, as the keyboard would send them.
    void PressKey(std::uint32_t keysym);
    void ReleaseKey(std::uint32_t keysym);
    // Presses and releases each key of `keysyms` in turn.
    void TypeKeys(std::initializer_list<std::uint32_t> keysyms);

private:
    void flush();
    std::uint8_t keycodeOf(std::uint32_t keysym);

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t window_ = 0;
};
