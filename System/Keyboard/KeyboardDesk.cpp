/*
 * Builds the keyboard state from its JSON object, filling in defaults for absent members: trusted,
 * shortcuts readable, both lists empty.
 */
#include "System/Keyboard/KeyboardDesk.hpp"

namespace tarnivox {

KeyboardDesk KeyboardDesk::fromJson(const Json& value) {
  json::requireObject(value, "keyboard");
  KeyboardDesk keyboard;
  keyboard.accessibility = json::optional<bool>(value, "accessibility").value_or(true);
  keyboard.shortcutsUnreadable = json::optional<bool>(value, "shortcutsUnreadable").value_or(false);
  // Absent and null both leave the list empty; any other value that is not an array is a type
  // mismatch.
  if (const auto it = value.find("systemShortcuts"); it != value.end() && !it->is_null()) {
    if (!it->is_array()) json::throwTypeMismatch("Array", *it);
    for (const auto& entry : *it) {
      json::requireObject(entry, "system shortcut");
      // Stored as it stands: only its being an object is checked, not its members.
      keyboard.systemShortcuts.push_back(entry);
    }
  }
  if (const auto it = value.find("heldByOthers"); it != value.end() && !it->is_null()) {
    if (!it->is_array()) json::throwTypeMismatch("Array", *it);
    for (const auto& entry : *it) {
      json::requireObject(entry, "held combination");
      keyboard.heldByOthers.emplace_back(json::required<std::uint32_t>(entry, "keyCode"),
                                         json::required<std::uint32_t>(entry, "modifiers"));
    }
  }
  return keyboard;
}

}  // namespace tarnivox
