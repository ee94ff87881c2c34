#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>

#include "Entities/Common/Uuid.hpp"
#include "Entities/Hotkey/KeyCombo.hpp"

namespace tarnivox {

// Global hotkeys.
class HotkeyRegistry {
 public:
  virtual ~HotkeyRegistry() = default;

  // Called on the main thread with the id of the pressed binding.
  std::function<void(Uuid)> onPress;
  // What a binding does, in the user's words, for a desktop that lists the application's
  // shortcuts to the user; unset or empty: the registry says it itself.
  std::function<std::string(const Uuid&)> describe;
  // Replaces every earlier registration; returns the ids that could not be registered.
  virtual std::set<Uuid> registerCombos(const std::map<Uuid, KeyCombo>& combos) = 0;
};

}  // namespace tarnivox
