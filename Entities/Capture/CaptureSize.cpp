/*
 * Range checks come before the casts, because converting a double that the integer type cannot
 * hold is undefined behaviour.
 */
#include "Entities/Capture/CaptureSize.hpp"

#include <cmath>
#include <limits>

namespace tarnivox {

std::optional<std::int64_t> CaptureSize::pixels(double points, double scale) {
  const double product = points * scale;
  // The bound is one above the maximum because the cast drops the fraction: 16384.5 still gives
  // 16384.
  if (!std::isfinite(product) || product < 0 || product >= static_cast<double>(maximumSide + 1)) return std::nullopt;
  return static_cast<std::int64_t>(product);
}

std::int32_t CaptureSize::frameRate(double refreshRate) {
  if (!std::isfinite(refreshRate) || !(refreshRate > 0)) return defaultFrameRate;
  const double rounded = std::round(refreshRate);
  // A rate of 0.4 is positive but rounds to 0, so it gets the default.
  if (rounded < 1 || rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max())) return defaultFrameRate;
  return static_cast<std::int32_t>(rounded);
}

}  // namespace tarnivox
