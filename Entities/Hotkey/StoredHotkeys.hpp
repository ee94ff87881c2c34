#pragma once
// The hotkeys as the user defaults keep them under "hotkeys": an array of bindings. Read element
// by element: an element that cannot be read is kept and written back in its place; only a
// value that is missing or is no array gives the default binding.

#include <optional>
#include <vector>

#include "Entities/Common/Json.hpp"
#include "Entities/Common/KeptElements.hpp"
#include "Entities/Hotkey/HotkeyBinding.hpp"

namespace tarnivox {

struct StoredHotkeys {
  std::vector<HotkeyBinding> bindings;
  std::vector<KeptElement> kept;
  std::vector<DecodingError> skipped;  // one per kept element
  bool isDefault = false;              // nothing usable was stored

  static StoredHotkeys read(const std::optional<Json>& stored);
  // The array to store: `bindings` with the kept elements back in place.
  Json write(const std::vector<HotkeyBinding>& current) const { return json::mergeKept(current, kept); }
};

}  // namespace tarnivox
