/*
 * Converts both ways through one shared luminance profile, so that levels and raw values follow
 * the same curve.
 */
#include "Linux/Backlight/BacklightCurve.hpp"

#include <algorithm>
#include <cmath>

#include "Entities/Brightness/LuminanceProfile.hpp"

namespace tarnivox {

namespace {

// The panel's profile with a peak of 1: luminance as a share of the peak.
const LuminanceProfile& shares() {
  static const LuminanceProfile profile = *LuminanceProfile::forBackend(BrightnessBackend::hardware, 1.0);
  return profile;
}

}  // namespace

std::uint32_t BacklightCurve::raw(Brightness level, std::uint32_t max) {
  // Leaves early because the clamp below needs an upper bound of at least 1.
  if (max == 0) return 0;
  // With a `max` of 20, a share of 1 % is 0.2, which rounds to 0 and is raised to 1.
  const double value = std::round(shares().nits(level.value()) * static_cast<double>(max));
  return static_cast<std::uint32_t>(std::clamp(value, 1.0, static_cast<double>(max)));
}

Brightness BacklightCurve::level(std::uint32_t raw, std::uint32_t max) {
  if (max == 0) return Brightness(0);
  const double share = static_cast<double>(std::min(raw, max)) / static_cast<double>(max);
  return Brightness(static_cast<float>(shares().level(share)));
}

}  // namespace tarnivox
