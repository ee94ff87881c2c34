#pragma once
// Between a brightness level and a backlight's raw value. A backlight's raw value drives the
// light linearly, while a level follows the built-in panel's luminance profile: the share of the
// panel's peak luminance is the `hardware` profile's (the level squared above a floor of 1 %).
// So a level keeps the luminance brightness sync expects of it, and no level ever turns the
// light off: the smallest raw value written is 1.

#include <cstdint>

#include "Entities/Brightness/Brightness.hpp"

namespace tarnivox {

struct BacklightCurve {
  // The raw value for a level on a backlight whose largest value is `max` (above 0): 1…max.
  static std::uint32_t raw(Brightness level, std::uint32_t max);
  // The level a raw value shows (raw values above `max` count as `max`; 0 and the floor give 0).
  static Brightness level(std::uint32_t raw, std::uint32_t max);
};

}  // namespace tarnivox
