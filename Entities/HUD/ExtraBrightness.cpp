/*
 * Brings a brightness level and its maximum into range, then maps the level onto a two-part slider
 * track.
 */
#include "Entities/HUD/ExtraBrightness.hpp"

#include <algorithm>
#include <cmath>

#include "Entities/Common/Hash.hpp"

namespace tarnivox {

ExtraBrightness::ExtraBrightness(double level, double maxLevel, std::optional<XDRBoostBlock> block)
    : level_(0), maxLevel_(std::isnan(maxLevel) ? 1.0 : std::max(maxLevel, 1.0)), block_(block) {
  // Set in the body because level_ is declared before maxLevel_, and the clamp needs the corrected
  // maximum.
  level_ = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, maxLevel_);
}

double ExtraBrightness::trackPosition() const {
  if (level_ <= 1) return level_ * normalShare;
  // Here level_ exceeds 1, so maxLevel_ does too and the divisor is positive. Level 1.3 of 1.6
  // gives 0.875.
  return normalShare + (1 - normalShare) * (level_ - 1) / (maxLevel_ - 1);
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::ExtraBrightness>::operator()(const tarnivox::ExtraBrightness& value) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, value.level(), value.maxLevel(), value.block());
  return seed;
}
