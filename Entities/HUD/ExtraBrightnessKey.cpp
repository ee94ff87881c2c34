/*
 * Decides what one brightness key press does, from the current level and boost alone. Factors are
 * handled as whole percents so that repeated steps gather no rounding drift.
 */
#include "Entities/HUD/ExtraBrightnessKey.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarnivox {

namespace {
// Integer division rounding toward negative infinity, so that steps stay aligned below zero.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
}  // namespace

ExtraBrightnessKey ExtraBrightnessKey::next(bool up, bool fine, float level, std::optional<double> boost,
                                            double maxFactor, std::optional<XDRBoostBlock> block) {
  const std::int64_t step = fine ? 1 : 5;
  if (!boost) {
    if (up && level >= 0.995f && maxFactor > 1) {
      if (block) return {Blocked{*block}};
      return {Boost{std::min(maxFactor, static_cast<double>(100 + step) / 100)}};
    }
    return {Normal{}};
  }
  // Bounding the value keeps the integer cast defined; a boost that is not finite counts as 100 %.
  const double scaled = std::isfinite(*boost) ? std::clamp(*boost * 100, -1e15, 1e15) : 100.0;
  const auto t = static_cast<std::int64_t>(std::round(scaled));  // halves away from zero
  // With step 5, 107 goes up to 110 and down to 105. Subtracting 1 makes an exact multiple move
  // too: 110 goes down to 105, not to itself.
  const std::int64_t v = up ? (floorDiv(t, step) + 1) * step : floorDiv(t - 1, step) * step;
  if (v <= 100) return {Disengage{}};
  return {Boost{std::min(static_cast<double>(v) / 100, std::max(maxFactor, 1.0))}};
}

}  // namespace tarnivox
