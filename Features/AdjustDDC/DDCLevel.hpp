#pragma once
// How a monitor's raw VCP values and the 0…1 levels of the controls turn into each other, and
// the key and maxima table both monitor models keep per display and code.

#include <algorithm>
#include <compare>
#include <cstdint>
#include <map>

#include "Entities/Common/ClosedRange.hpp"
#include "Entities/DDC/VCPCode.hpp"
#include "Entities/DDC/VCPValue.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Common/IntegerRounding.hpp"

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

// One control of one monitor.
struct Key {
  DisplayID display = 0;
  VCPCode code = VCPCode::brightness;
  friend auto operator<=>(const Key&, const Key&) = default;
};
// The maximum each control reported when it was last read.
using Maxima = std::map<Key, std::uint16_t>;

// The raw value of a level for a control, scaled to its maximum read, or to 100 when it was
// never read.
inline std::uint16_t raw(float level, const Maxima& maxima, Key key) {
  const auto it = maxima.find(key);
  return raw(level, it == maxima.end() ? assumedMaximum : it->second);
}

}  // namespace tarnivox::DDCLevel
