#pragma once
#include <vector>

#include "Entities/Preset/Preset.hpp"
#include "Entities/Preset/Rule.hpp"

namespace tarnivox {

// Keeps the presets and rules between runs, in the presets file.
class PresetStore {
 public:
  struct Contents {
    std::vector<Preset> presets;
    std::vector<Rule> rules;
  };

  virtual ~PresetStore() = default;
  // Never fails: a missing or unreadable file gives empty lists, unreadable entries are skipped.
  virtual Contents load() = 0;
  // Throws std::runtime_error; a failed save leaves the previous file in place.
  virtual void save(const std::vector<Preset>& presets, const std::vector<Rule>& rules) = 0;
};

}  // namespace tarnivox
