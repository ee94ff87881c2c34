#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/Display/ReferenceMode.hpp"

namespace tarnivox {

// A monitor's reference (preset) modes.
class ReferenceModeService {
 public:
  virtual ~ReferenceModeService() = default;

  virtual std::vector<ReferenceMode> modes(DisplayID display) const = 0;
  // The monitor's own index of the active reference mode.
  virtual std::optional<std::int64_t> activeMode(DisplayID display) const = 0;
  // Whether the display accepted it.
  virtual bool setMode(std::int64_t index, DisplayID display) = 0;
};

}  // namespace tarnivox
