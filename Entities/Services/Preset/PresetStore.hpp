#pragma once
#include <optional>
#include <string>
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
  // The presets file's bytes as they stand (for the settings export); nothing when there is no
  // file or it cannot be read.
  virtual std::optional<std::string> fileBytes() const = 0;
  // Puts an imported presets file in place: the current file first becomes the newest backup,
  // then `bytes` replace it whole. Throws std::runtime_error; the file then stays as it was.
  virtual void replaceFile(const std::string& bytes) = 0;
};

}  // namespace tarnivox
