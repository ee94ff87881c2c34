#pragma once
// The numbers a capture is configured with, checked before they are converted: a capture side
// in pixels from points and a scale, and the whole frame rate (the time scale of the minimum
// frame interval) from a refresh rate.

#include <cstdint>
#include <optional>

namespace tarnivox {

struct CaptureSize {
  // The largest capture side in pixels.
  static constexpr std::int64_t maximumSide = 16384;
  static constexpr std::int32_t defaultFrameRate = 60;

  // points × scale cut to a whole number towards zero; none when the product is not finite, is
  // negative or exceeds maximumSide.
  static std::optional<std::int64_t> pixels(double points, double scale);
  // A positive finite rate rounded to the nearest whole number, halves away from zero; 60 for a
  // rate that is not finite, not positive, or rounds outside 1…2³¹−1.
  static std::int32_t frameRate(double refreshRate);
};

}  // namespace tarnivox
