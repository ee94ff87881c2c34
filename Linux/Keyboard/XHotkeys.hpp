#pragma once
// Global hotkeys on an X11 session: each combination is a key grab on the root window. A
// combination another client grabbed first is refused, as is a key this keyboard lacks. Each
// `registerCombos` replaces every grab made before. Main thread only.

#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Hotkey/HotkeyRegistry.hpp"
#include "Linux/Keyboard/XKeyGrabs.hpp"

namespace tarnivox {

class XHotkeys : public HotkeyRegistry {
 public:
  // Over a connection of its own to `display` ("" for $DISPLAY), or over the application's.
  explicit XHotkeys(const std::string& display = {});
  explicit XHotkeys(std::shared_ptr<XcbConnection> server);
  ~XHotkeys() override;

  bool isConnected() const { return grabs_.isConnected(); }
  std::set<Uuid> registerCombos(const std::map<Uuid, KeyCombo>& combos) override;

 private:
  void ungrabAll();

  XKeyGrabs grabs_;
  // (key code, X modifiers) to the binding.
  std::map<std::pair<std::uint8_t, std::uint16_t>, Uuid> grabbed_;
  Logger logger_{"Hotkey"};
};

}  // namespace tarnivox
