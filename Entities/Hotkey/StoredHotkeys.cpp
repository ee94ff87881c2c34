/*
 * Turns the stored hotkeys value into bindings, or into the default ones.
 */
#include "Entities/Hotkey/StoredHotkeys.hpp"

namespace tarnivox {

StoredHotkeys StoredHotkeys::read(const std::optional<Json>& stored) {
  StoredHotkeys out;
  // An empty array passes this test, so it does not bring the defaults back.
  if (!stored || !stored->is_array()) {
    out.bindings = HotkeyBinding::defaults();
    out.isDefault = true;
    return out;
  }
  json::readKeeping(*stored, "hotkeys", out.bindings, out.kept, out.skipped);
  return out;
}

}  // namespace tarnivox
