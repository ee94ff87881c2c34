#pragma once
// The desk's keyboard: whether the process is trusted for Accessibility, the system's own
// keyboard shortcuts and the combinations other applications hold. Desk file member "keyboard"
// (docs/DESK.md).

#include <cstdint>
#include <utility>
#include <vector>

#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct KeyboardDesk {
  bool accessibility = true;  // the process is trusted for Accessibility
  // The system's shortcuts as its list gives them: objects with "enabled", "keyCode" and
  // "modifiers", each of any JSON type (the service reads what it can).
  std::vector<Json> systemShortcuts;
  bool shortcutsUnreadable = false;  // the list of system shortcuts cannot be read
  // Combinations (key code, modifiers) another application has registered: refused to us.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> heldByOthers;

  // The "keyboard" object; throws DecodingError for a member of the wrong type.
  static KeyboardDesk fromJson(const Json& value);

  friend bool operator==(const KeyboardDesk&, const KeyboardDesk&) = default;
};

}  // namespace tarnivox
