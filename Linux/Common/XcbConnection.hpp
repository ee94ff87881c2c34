#pragma once
// The application's one connection to an X server (DisplayServerConnection): opened once for the
// display, with the root window of its screen, and shared by the facilities that talk to the
// server (RandR's display list and changes, the CRTCs' gamma, the frontmost application, the key
// grabs). Each registers for the event types it wants: an extension's by its first event (as
// `xcb_get_extension_data` gives it), the core ones by their numbers. An event nobody registered
// for, and an error no request checked, is dropped. The root window's core events are selected
// as the union of what the facilities ask (`selectRootEvents`), so none takes another's away.

#include <xcb/xcb.h>

#include <bitset>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "Linux/Common/DisplayServerConnection.hpp"

namespace tarnivox {

class XcbConnection final : public DisplayServerConnection {
 public:
  // Event types (response types without the bit that marks a sent event).
  using EventTypes = std::bitset<128>;
  static EventTypes coreEvents(std::initializer_list<std::uint8_t> types);
  // The `count` events of an extension whose first event is `firstEvent`.
  static EventTypes extensionEvents(std::uint8_t firstEvent, std::uint8_t count);

  struct Listener {
    EventTypes types;
    // Each event of those types, in the order the server sent them.
    std::function<void(const xcb_generic_event_t&)> event;
    // After every take-in that handed out an event (of anyone's): a listener that gathers a
    // burst acts on it here. Optional.
    std::function<void()> taken;
  };

  // Why a connection is unusable when no X server answered.
  static constexpr std::string_view noServer = "no X server to connect to";

  // Connects to the X display `display` names ("" for $DISPLAY). Always gives a connection:
  // `isUsable()` says whether the server answered and has the display's screen.
  static std::shared_ptr<XcbConnection> open(const std::string& display);
  explicit XcbConnection(const std::string& display);
  ~XcbConnection() override;

  // Nothing while the connection is not usable.
  xcb_connection_t* xcb() const { return isUsable() ? connection_ : nullptr; }
  // The display's screen and its root window.
  const xcb_screen_t* screen() const { return screen_; }
  std::uint32_t root() const { return screen_ ? screen_->root : 0; }
  int screenNumber() const { return screenNumber_; }
  // The display's name as given ("" for $DISPLAY).
  const std::string& display() const { return display_; }

  // The events of `listener.types` while the returned handle lives.
  [[nodiscard]] std::shared_ptr<void> listen(Listener listener);
  // Adds `mask` to the core events selected on the root window.
  void selectRootEvents(std::uint32_t mask);

 private:
  void readIn() override;
  bool handOutNext() override;
  void handedOut() override;
  bool isClosed() const override;

  std::string display_;
  xcb_connection_t* connection_ = nullptr;
  const xcb_screen_t* screen_ = nullptr;
  int screenNumber_ = 0;
  std::uint32_t rootEvents_ = 0;
  std::deque<std::unique_ptr<xcb_generic_event_t, void (*)(void*)>> queue_;
  ConnectionListeners<Listener> listeners_;
};

}  // namespace tarnivox
