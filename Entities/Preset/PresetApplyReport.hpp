#pragma once
// What applying a preset left undone: one entry per setting, the display's hardware key
// followed by ".mode", ".referenceMode", ".brightness", ".xdrBoost", ".blackout" or ".studio".

#include <string>
#include <vector>

namespace tarnivox {

struct PresetApplyReport {
  std::vector<std::string> skipped;  // in the order the executor met them; empty: all applied

  friend bool operator==(const PresetApplyReport&, const PresetApplyReport&) = default;
};

}  // namespace tarnivox
