#pragma once
// How a monitor's raw VCP values and the 0…1 levels of the controls turn into each other.

#include <algorithm>
#include <cstdint>

#include "Entities/Common/ClosedRange.hpp"
#include "Entities/DDC/VCPValue.hpp"
#include "Entities/Display/IntegerRounding.hpp"

namespace tarnivox::DDCLevel {

// The maximum a control is taken to have when it was never read.
inline constexpr std::uint16_t assumedMaximum = 100;

// current ÷ maximum in single precision, at most 1; `reading.maximum` must not be 0.
inline float of(VCPValue reading) {
  return std::min(1.0f, static_cast<float>(reading.current) / static_cast<float>(reading.maximum));
}

// level × maximum, to the nearest whole number (halves away from zero); the level is limited
// to 0…1 first, NaN counting as 0.
inline std::uint16_t raw(float level, std::uint16_t maximum) {
  const auto value = roundedHalfAwayFromZero(static_cast<double>(unitLimited(level)) * maximum);
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(value, 0, 0xFFFF));
}

}  // namespace tarnivox::DDCLevel
