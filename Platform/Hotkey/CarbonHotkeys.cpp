/*
 * Registers the bindings' combinations with the desk keyboard and turns its key events back into
 * bindings. The constructor installs one handler that captures this object; registerCombos fills
 * the id table, and handle looks an event's id up there to call onPress. The destructor takes back
 * both the hotkeys and the handler, as the handler's captured pointer must not outlive the object.
 */
#include "Platform/Hotkey/CarbonHotkeys.hpp"

#include <limits>

namespace tarnivox {

namespace {
// A whole number of 0…2³²-1; nothing for anything else.
std::optional<std::uint32_t> unsigned32(const Json& value) {
  // Signed and unsigned integers are tested apart, because a number stored as signed may still be
  // in range: 4294967295 passes, while 4294967296, -1 and 1.5 give nothing.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(number);
  } else if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= 0 && number <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(number);
  }
  return std::nullopt;
}
}  // namespace

CarbonHotkeys::CarbonHotkeys(DeskKeyboard& keyboard) : keyboard_(keyboard) {
  DeskKeyboard::Ref ref = 0;
  const auto status = keyboard_.installHotKeyHandler([this](std::optional<DeskKeyboard::HotKeyID> id) { return handle(id); }, &ref);
  if (status == DeskKeyboard::noErr)
    handler_ = ref;
  else
    logger_.error("Hotkey handler not installed: {}", status);
}

CarbonHotkeys::~CarbonHotkeys() {
  for (const auto& [id, entry] : registered_) keyboard_.unregisterHotKey(entry.second);
  if (handler_) keyboard_.removeHotKeyHandler(*handler_);
}

std::int32_t CarbonHotkeys::handle(std::optional<DeskKeyboard::HotKeyID> event) {
  const auto pressed = event.value_or(DeskKeyboard::HotKeyID{});
  if (pressed.signature != signature) return DeskKeyboard::eventNotHandledErr;
  const auto it = registered_.find(pressed.id);
  if (it == registered_.end()) return DeskKeyboard::eventNotHandledErr;
  if (onPress) onPress(it->second.first);
  return DeskKeyboard::noErr;
}

std::set<Uuid> CarbonHotkeys::registerCombos(const std::map<Uuid, KeyCombo>& combos) {
  // The refs are released before the table is cleared, since the table holds the only copy of
  // them.
  for (const auto& [id, entry] : registered_) keyboard_.unregisterHotKey(entry.second);
  registered_.clear();
  const auto taken = systemShortcuts();
  std::set<Uuid> refused;
  // Combinations registered in this loop are not added to the taken set, so two bindings with the
  // same one both reach the service, whose status decides.
  for (const auto& [binding, combo] : combos) {
    if (taken.contains(combo)) {
      refused.insert(binding);
      continue;
    }
    // An id is used up even when the service refuses: with the second of three refused, a first
    // call registers 1 and 3 and leaves 4 as the next.
    const auto id = nextID_++;
    DeskKeyboard::Ref ref = 0;
    const auto status = keyboard_.registerHotKey(combo.keyCode(), combo.modifiers(), {signature, id}, &ref);
    if (status == DeskKeyboard::noErr) {
      registered_.emplace(id, std::pair(binding, ref));
    } else {
      logger_.error("Hotkey {} not registered: {}", combo.label(), status);
      refused.insert(binding);
    }
  }
  return refused;
}

std::unordered_set<KeyCombo> CarbonHotkeys::systemShortcuts() const {
  std::unordered_set<KeyCombo> taken;
  std::optional<std::vector<Json>> shortcuts;
  // When the shortcuts cannot be read the set stays empty, so no combination is refused
  // beforehand.
  if (keyboard_.copySymbolicHotKeys(shortcuts) != DeskKeyboard::noErr || !shortcuts) return taken;
  for (const auto& entry : *shortcuts) {
    if (!entry.is_object()) continue;
    const auto enabled = entry.find("kHISymbolicHotKeyEnabled");
    const auto code = entry.find("kHISymbolicHotKeyCode");
    const auto modifiers = entry.find("kHISymbolicHotKeyModifiers");
    if (enabled == entry.end() || !enabled->is_boolean() || !enabled->get<bool>()) continue;
    if (code == entry.end() || modifiers == entry.end()) continue;
    const auto keyCode = unsigned32(*code);
    const auto modifierValue = unsigned32(*modifiers);
    if (!keyCode || !modifierValue) continue;  // a negative or oversized entry is skipped
    taken.insert(KeyCombo(*keyCode, *modifierValue));  // keeps only the four modifier bits
  }
  return taken;
}

}  // namespace tarnivox
