#pragma once
// A test client of an X server: one window of a solid colour on a connection of its own.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace tarnivox::testing {

// A test client: one window of a solid colour (0xRRGGBB) on a connection of its own, without a
// window manager's frame.
class ColourWindow {
 public:
  ColourWindow(const std::string& display, int x, int y, int width, int height, std::uint32_t rgb) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_) != 0) return;
    const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const std::uint32_t values[] = {rgb, 1};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection_, window_);
    sync();
  }
  ~ColourWindow() { xcb_disconnect(connection_); }
  ColourWindow(const ColourWindow&) = delete;
  ColourWindow& operator=(const ColourWindow&) = delete;

  std::uint32_t id() const { return window_; }
  void fill(std::uint32_t rgb) {
    xcb_change_window_attributes(connection_, window_, XCB_CW_BACK_PIXEL, &rgb);
    xcb_clear_area(connection_, 0, window_, 0, 0, 0, 0);
    sync();
  }
  void raise() {
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    sync();
  }
  void destroy() {
    xcb_destroy_window(connection_, window_);
    sync();
  }
  // Moves the pointer to a place of the root window.
  void warpPointer(int x, int y) {
    const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    xcb_warp_pointer(connection_, XCB_NONE, screen->root, 0, 0, 0, 0, static_cast<std::int16_t>(x),
                     static_cast<std::int16_t>(y));
    sync();
  }

 private:
  // Answered once the server has handled everything sent before.
  void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

  xcb_connection_t* connection_ = nullptr;
  std::uint32_t window_ = 0;
};

}  // namespace tarnivox::testing
