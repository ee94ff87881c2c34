#pragma once
#include <map>

#include "Entities/ColorAdjust/ColorAdjustment.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

// Colour adjustment of displays through their gamma tables.
class DisplayColorService {
 public:
  virtual ~DisplayColorService() = default;

  // True when the display accepts colour adjustment through gamma tables.
  virtual bool canAdjustColor(DisplayID display) const = 0;
  // Replaces the previous map as a whole: a display missing from it goes back to neutral.
  virtual void setColorAdjustments(const std::map<DisplayID, ColorAdjustment>& adjustments) = 0;
};

}  // namespace tarnivox
