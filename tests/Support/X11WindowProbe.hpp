#pragma once
// Reads the application's windows back from the X server itself, over a connection of the test's
// own: the top-level windows with their names, places, map state and override-redirect, their
// bounding and input shapes, and their window-manager state and type. `PlainWindow` is an
// ordinary X window that records the button presses it gets, to tell where a click went; clicks
// are made with xdotool.

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace tarnivox::testing {

class X11WindowProbe {
 public:
  struct Window {
    xcb_window_t id = 0;
    std::string name;  // _NET_WM_NAME, else WM_NAME
    QRect frame;       // in the root window's coordinates
    bool mapped = false;
    bool overrideRedirect = false;
  };

  explicit X11WindowProbe(const std::string& display) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }
  ~X11WindowProbe() { xcb_disconnect(connection_); }
  X11WindowProbe(const X11WindowProbe&) = delete;
  X11WindowProbe& operator=(const X11WindowProbe&) = delete;

  bool isConnected() const { return root_ != 0; }
  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t root() const { return root_; }

  // The ids of the root's children, bottom to top, in one reading.
  std::vector<xcb_window_t> stackingOrder() const {
    std::vector<xcb_window_t> ids;
    auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    if (!tree) return ids;
    const auto* children = xcb_query_tree_children(tree);
    ids.assign(children, children + xcb_query_tree_children_length(tree));
    std::free(tree);
    return ids;
  }
  // The root's children, bottom to top (less those gone while they are read).
  std::vector<Window> topLevels() const {
    std::vector<Window> found;
    for (const auto id : stackingOrder())
      if (auto window = read(id)) found.push_back(std::move(*window));
    return found;
  }
  // The top-level windows of that name.
  std::vector<Window> named(const std::string& name) const {
    std::vector<Window> found;
    for (auto& window : topLevels())
      if (window.name == name) found.push_back(std::move(window));
    return found;
  }
  std::optional<Window> read(xcb_window_t id) const {
    auto* attributes =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, id), nullptr);
    auto* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, id), nullptr);
    auto* place = xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, id, root_, 0, 0),
                                                  nullptr);
    std::optional<Window> window;
    if (attributes && geometry && place) {
      window = Window{id, name(id), QRect(place->dst_x, place->dst_y, geometry->width, geometry->height),
                      attributes->map_state == XCB_MAP_STATE_VIEWABLE, attributes->override_redirect != 0};
    }
    std::free(attributes);
    std::free(geometry);
    std::free(place);
    return window;
  }

  // The rectangles of a window's shape (kind XCB_SHAPE_SK_BOUNDING or XCB_SHAPE_SK_INPUT), in the
  // window's own coordinates; nothing when the server could not say.
  std::optional<std::vector<QRect>> shape(xcb_window_t id, xcb_shape_kind_t kind) const {
    auto* reply =
        xcb_shape_get_rectangles_reply(connection_, xcb_shape_get_rectangles(connection_, id, kind), nullptr);
    if (!reply) return std::nullopt;
    std::vector<QRect> rectangles;
    const auto* each = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
      rectangles.emplace_back(each[i].x, each[i].y, each[i].width, each[i].height);
    std::free(reply);
    return rectangles;
  }

  // The atoms' names in a window's ATOM property (_NET_WM_STATE, _NET_WM_WINDOW_TYPE).
  std::vector<std::string> atoms(xcb_window_t id, const std::string& property) const {
    std::vector<std::string> names;
    auto* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, id, atom(property), XCB_ATOM_ATOM, 0, 64), nullptr);
    if (!reply) return names;
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) names.push_back(atomName(values[i]));
    std::free(reply);
    return names;
  }

  // Clicks the first button at a point of the root window with xdotool.
  static bool click(const std::string& display, QPoint at) {
    QProcess tool;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display));
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    return tool.waitForFinished(30'000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  }

 private:
  xcb_atom_t atom(const std::string& name) const {
    auto* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
  }
  std::string atomName(xcb_atom_t atom) const {
    auto* reply = xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr);
    std::string text = reply ? std::string(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)) : "";
    std::free(reply);
    return text;
  }
  std::string text(xcb_window_t id, xcb_atom_t property, xcb_atom_t type) const {
    auto* reply = xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, id, property, type, 0, 256),
                                         nullptr);
    std::string value;
    if (reply && reply->format == 8)
      value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                   static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return value;
  }
  std::string name(xcb_window_t id) const {
    auto value = text(id, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
    return value.empty() ? text(id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) : value;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
};

// An ordinary X window of the test's own that records the button presses it gets.
class PlainWindow {
 public:
  PlainWindow(const std::string& display, QRect frame) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    id_ = xcb_generate_id(connection_);
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id_, screen->root, static_cast<std::int16_t>(frame.x()),
                      static_cast<std::int16_t>(frame.y()), static_cast<std::uint16_t>(frame.width()),
                      static_cast<std::uint16_t>(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(connection_, id_);
    // Answered only once the server has handled everything sent before.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }
  ~PlainWindow() { xcb_disconnect(connection_); }
  PlainWindow(const PlainWindow&) = delete;
  PlainWindow& operator=(const PlainWindow&) = delete;

  xcb_window_t id() const { return id_; }
  // The root positions of the button presses that reached the window so far.
  const std::vector<QPoint>& presses() {
    while (auto* event = xcb_poll_for_event(connection_)) {
      if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS) {
        const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
        presses_.emplace_back(press->root_x, press->root_y);
      }
      std::free(event);
    }
    return presses_;
  }

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t id_ = 0;
  std::vector<QPoint> presses_;
};

}  // namespace tarnivox::testing
