#pragma once
#include <optional>
#include <vector>

#include "Entities/Display/Display.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

// Finds the display through which the system's audio currently plays.
class AudioOutputSource {
 public:
  virtual ~AudioOutputSource() = default;

  // The display among `displays` that the current audio output belongs to, or nothing.
  virtual std::optional<DisplayID> outputDisplay(const std::vector<Display>& displays) const = 0;
};

}  // namespace tarnivox
