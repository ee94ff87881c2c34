/*
 * Turns a map of key combinations into key grabs, and a grabbed key's press back into the binding
 * it belongs to. Both directions meet in one map, keyed by key code and modifier mask and filled
 * only once a grab has succeeded.
 */
#include "Linux/Keyboard/XHotkeys.hpp"

#include "Linux/Keyboard/XKeySymbols.hpp"

namespace tarnivox {

namespace {
constexpr int badAccess = 10;  // the X error of a grab another client holds
}  // namespace

XHotkeys::XHotkeys(const std::string& display) : XHotkeys(XcbConnection::open(display)) {}

XHotkeys::XHotkeys(std::shared_ptr<XcbConnection> server) : grabs_(std::move(server)) {
  grabs_.onKey = [this](const XKeyGrabs::KeyEvent& event) {
    if (!event.isPress) return;
    // The event's state arrives without the lock bits, so it equals the mask the grab was stored
    // under whatever Caps Lock says.
    const auto it = grabbed_.find({event.keycode, event.state});
    if (it != grabbed_.end() && onPress) onPress(it->second);
  };
}

XHotkeys::~XHotkeys() { ungrabAll(); }

void XHotkeys::ungrabAll() {
  for (const auto& [key, binding] : grabbed_) grabs_.ungrab(key.first, key.second);
  grabbed_.clear();
}

std::set<Uuid> XHotkeys::registerCombos(const std::map<Uuid, KeyCombo>& combos) {
  ungrabAll();
  std::set<Uuid> refused;
  for (const auto& [binding, combo] : combos) {
    const auto symbol = XKeySymbols::keysym(combo);
    const auto codes = symbol ? grabs_.keycodes(*symbol) : std::vector<std::uint8_t>();
    const auto modifiers = XKeySymbols::modifiers(combo);
    // Only the first key code that gives the symbol is grabbed.
    if (!codes.empty() && grabs_.grab(codes.front(), modifiers, false)) {
      grabbed_.emplace(std::pair(codes.front(), modifiers), binding);
      continue;
    }
    logger_.error("Hotkey {} not registered: {}", combo.label(), codes.empty() ? 0 : badAccess);
    refused.insert(binding);
  }
  return refused;
}

}  // namespace tarnivox
