#pragma once
// Key grabs on an X11 display through the application's connection to it (XcbConnection): a
// grabbed key reaches us wherever the focus is. A key that another client grabbed first is
// refused. Grabs are made for every state of Caps Lock and Num Lock, so that those never stop a
// combination. A synchronous grab freezes the keyboard at the press until we say whether the key
// is ours or goes on to the focused window (`release`). Events arrive on the main thread's event
// loop.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Logger.hpp"

#include "Linux/Common/XcbConnection.hpp"

struct _XCBKeySymbols;

namespace tarnivox {

class XKeyGrabs {
 public:
  // X modifier masks.
  static constexpr std::uint16_t shiftMask = 1 << 0;
  static constexpr std::uint16_t lockMask = 1 << 1;
  static constexpr std::uint16_t controlMask = 1 << 2;
  static constexpr std::uint16_t altMask = 1 << 3;    // Mod1
  static constexpr std::uint16_t numLockMask = 1 << 4;  // Mod2
  static constexpr std::uint16_t superMask = 1 << 6;  // Mod4
  static constexpr std::uint16_t anyModifier = 1 << 15;

  struct KeyEvent {
    bool isPress = true;
    std::uint8_t keycode = 0;
    std::uint16_t state = 0;  // modifiers, without Caps Lock and Num Lock
    std::uint32_t time = 0;
  };
  // Gets each event of a grabbed key.
  std::function<void(const KeyEvent&)> onKey;

  // Over a connection of its own to the display `DISPLAY` names (or `display`); `isConnected()`
  // says whether it could.
  explicit XKeyGrabs(const std::string& display = {});
  // Over the application's connection to the X server.
  explicit XKeyGrabs(std::shared_ptr<XcbConnection> server);
  ~XKeyGrabs();
  XKeyGrabs(const XKeyGrabs&) = delete;
  XKeyGrabs& operator=(const XKeyGrabs&) = delete;

  bool isConnected() const { return connection_ != nullptr; }
  // Whether the application runs on an X11 session: Qt's own platform is X's.
  static bool isX11Session();

  // The key codes that produce the key symbol; none when the keyboard has no such key.
  std::vector<std::uint8_t> keycodes(std::uint32_t keysym) const;
  // Grabs the key with these modifiers (`anyModifier` for all); false when another client holds
  // it, the key code is 0 or there is no connection. `synchronous` freezes the keyboard at
  // each press until `release`.
  bool grab(std::uint8_t keycode, std::uint16_t modifiers, bool synchronous);
  void ungrab(std::uint8_t keycode, std::uint16_t modifiers);
  // After a press of a synchronous grab: true takes the key, false sends it on to the focus.
  void release(bool taken, std::uint32_t time);

 private:
  void noticed(const xcb_generic_event_t& event);
  void scheduleDispatch();
  // The keyboard's symbols, read when a key is first looked up; nothing without the library.
  _XCBKeySymbols* symbols() const;

  std::shared_ptr<XcbConnection> server_;
  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  mutable _XCBKeySymbols* symbols_ = nullptr;
  mutable bool symbolsMissing_ = false;
  std::shared_ptr<void> events_;
  std::shared_ptr<void> lost_;
  Logger logger_{"Hotkey"};
};

}  // namespace tarnivox
