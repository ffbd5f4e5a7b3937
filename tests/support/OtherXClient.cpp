/*
 * Opens its own xcb connection to the default display, creates and maps an 8x8 window there, then
 * changes the focus and sends XTEST pointer and key events through the server. Each action ends
 * with flush, a round trip that returns only after the server has handled every request sent
 * before it. When the connection fails, connection_ stays null, Connected() reports false and the
 * destructor does nothing. Keys are given as keysyms and turned into keycodes from the server's
 * keyboard map at each press or release.
 */
#include "support/OtherXClient.h"

#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

OtherXClient::OtherXClient() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect hands back a connection object even when it fails, and that object must still be
    // disconnected.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    connection_ = connection;
    // Uses the first screen in the setup; its root is the parent of the small window and the frame
    // for pointer motion.
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    root_ = screen->root;
    window_ = xcb_generate_id(connection_);
    // In the top-left corner, away from the program's window, which stands
    // centred.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 8, 8, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection_, window_);
    // A window can take the focus only once the server has mapped it.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

OtherXClient::~OtherXClient() {
    if (connection_ == nullptr) return;
    xcb_destroy_window(connection_, window_);
    xcb_disconnect(connection_);
}

void OtherXClient::TakeFocus() {
    // With POINTER_ROOT as the revert mode, the focus falls back to the pointer root if the
    // focused window goes away.
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    flush();
}

void OtherXClient::FocusWindow(const QWidget& window) {
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, static_cast<xcb_window_t>(window.winId()),
                        XCB_CURRENT_TIME);
    flush();
}

void OtherXClient::FocusWindowThenPress(const QWidget& window, int button) {
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, static_cast<xcb_window_t>(window.winId()),
                        XCB_CURRENT_TIME);
    // No round trip separates the focus request from the press; the only flush follows both.
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button), XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
    flush();
}

void OtherXClient::MovePointer(QPoint global) {
    // Coordinates are relative to the root window, so they are global screen positions, narrowed
    // to 16 bits by the casts.
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                        static_cast<std::int16_t>(global.x()), static_cast<std::int16_t>(global.y()), 0);
    flush();
}

void OtherXClient::Press(int button) {
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button), XCB_CURRENT_TIME, XCB_NONE,
                        0, 0, 0);
    flush();
}

void OtherXClient::Release(int button) {
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button), XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
    flush();
}

void OtherXClient::PressKey(std::uint32_t keysym) {
    // A keysym with no unshifted key gives keycode 0, and the event carries that.
    xcb_test_fake_input(connection_, XCB_KEY_PRESS, keycodeOf(keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    flush();
}

void OtherXClient::ReleaseKey(std::uint32_t keysym) {
    xcb_test_fake_input(connection_, XCB_KEY_RELEASE, keycodeOf(keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    flush();
}

void OtherXClient::TypeKeys(std::initializer_list<std::uint32_t> keysyms) {
    for (std::uint32_t keysym : keysyms) {
        PressKey(keysym);
        ReleaseKey(keysym);
    }
}

// The key that gives the keysym without Shift in the server's keyboard map;
// 0, which the server ignores, where there is none.
std::uint8_t OtherXClient::keycodeOf(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int first = setup->min_keycode;
    // The server's keycode range is inclusive; for example, min 8 and max 255 give 248 keycodes to
    // fetch.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        connection_,
        xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
    if (map == nullptr) return 0;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(map);
    std::uint8_t keycode = 0;
    // Compares only the first keysym of each keycode (its column without Shift); the loop stops at
    // the first match.
    for (int k = 0; k < count && keycode == 0; ++k)
        if (keysyms[k * map->keysyms_per_keycode] == keysym) keycode = static_cast<std::uint8_t>(first + k);
    // The reply was allocated by xcb and is freed here after the search.
    std::free(map);
    return keycode;
}

// Waits until the server has done what was asked, so that what the program
// reads next is the answer to it.
void OtherXClient::flush() {
    // Any request with a reply would do; asking for the focus sends the queued requests and blocks
    // until the answer comes back.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}
