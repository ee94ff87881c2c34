#pragma once
// Reference modes on X11: monitors offer no presets through RandR, so every display has none and
// choosing one is refused.

#include "Entities/Services/Display/ReferenceModeService.hpp"

namespace tarnivox {

class RandRReferenceModes : public ReferenceModeService {
 public:
  std::vector<ReferenceMode> modes(DisplayID) const override { return {}; }
  std::optional<std::int64_t> activeMode(DisplayID) const override { return std::nullopt; }
  bool setMode(std::int64_t, DisplayID) override { return false; }
};

}  // namespace tarnivox
