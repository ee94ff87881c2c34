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
  // A rotation waiting for the user to keep it, or the one it goes back to when not kept: where
  // the system can hold a rotation for this session only, it is held so (and forgotten with the
  // session) until keepRotation; elsewhere it is setRotation. Throws DisplayRotationError.
  virtual void setTemporaryRotation(std::int64_t degrees, DisplayID display) { setRotation(degrees, display); }
  // The user kept the display's rotation: one held for this session only is kept as setRotation
  // keeps one; elsewhere nothing. Throws DisplayRotationError.
  virtual void keepRotation(DisplayID display) { (void)display; }
};

}  // namespace tarnivox
