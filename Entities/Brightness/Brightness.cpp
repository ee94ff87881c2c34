/*
 * Raw floats are limited to a level here, and each key step goes back through the same
 * constructor, so a step past either end stops there.
 */
#include "Entities/Brightness/Brightness.hpp"

#include <cmath>

namespace tarnivox {

Brightness::Brightness(float value) {
  if (std::isnan(value) || value <= 0) {
    value_ = 0;
  } else if (value > 1) {
    value_ = 1;
  } else {
    value_ = value;
  }
}

Brightness Brightness::stepped(bool up, bool fine) const {
  const float n = static_cast<float>(fine ? fineSteps : coarseSteps);
  const float x = value_ * n;
  // At 0.5 on the coarse grid x is 8, so up gives 9/16 and down 7/16.
  const float next = up ? (std::floor(x + 0.001f) + 1.0f) / n : (std::ceil(x - 0.001f) - 1.0f) / n;
  return Brightness(next);
}

}  // namespace tarnivox
