#pragma once
#include <optional>

#include "Entities/ColorAdjust/NightShiftState.hpp"

namespace tarnivox {

// The system's own colour features, which apply to all displays at once. A feature this system
// does not offer reads as absent; a `false` result means the change was refused or the feature
// is missing. Nothing throws.
class SystemColorService {
 public:
  virtual ~SystemColorService() = default;

  virtual std::optional<NightShiftState> nightShift() const = 0;
  virtual bool setNightShift(bool on) = 0;
  // 0...1; the implementation clamps.
  virtual bool setNightShiftStrength(double strength) = 0;
  virtual std::optional<bool> trueTone() const = 0;
  virtual bool setTrueTone(bool on) = 0;
  virtual std::optional<bool> grayscale() const = 0;
  // True when the system reports the requested state afterwards.
  virtual bool setGrayscale(bool on) = 0;
};

}  // namespace tarnivox
