#pragma once
// The whole-number rounding that mode sizes, slider widths and rate keys share.

#include <cmath>
#include <cstdint>
#include <limits>

namespace tarnivox {

// Nearest integer, halves away from zero. Saturates at the ends of the range and gives 0 for a
// value that is not a number, so no caller can reach undefined behaviour.
inline std::int64_t roundedHalfAwayFromZero(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (rounded <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

// An odd value moves one step away from zero; even values stay.
inline std::int64_t evenedUp(std::int64_t value) {
  if (value % 2 == 0) return value;
  if (value > 0) return value == std::numeric_limits<std::int64_t>::max() ? value - 1 : value + 1;
  return value == std::numeric_limits<std::int64_t>::min() + 1 ? value + 1 : value - 1;
}

}  // namespace tarnivox
