#pragma once
#include <cstdint>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/Rotation/DisplayRotation.hpp"

namespace tarnivox {

class DisplayRotationService {
 public:
  virtual ~DisplayRotationService() = default;

  virtual bool isSupported(DisplayID display) const = 0;
  // Degrees, one of DisplayRotation::all.
  virtual std::int64_t rotation(DisplayID display) const = 0;
  // Throws DisplayRotationError.
  virtual void setRotation(std::int64_t degrees, DisplayID display) = 0;
};

}  // namespace tarnivox
