/*
 * Tests an adjustment for neutrality, stores it as JSON and hashes it. Values pass through
 * unlimited in both JSON directions, so readers of the fields must expect numbers outside the
 * ranges.
 */
#include "Entities/ColorAdjust/ColorAdjustment.hpp"

#include <cmath>

#include "Entities/Common/Hash.hpp"

namespace tarnivox {

bool ColorAdjustment::isIdentity() const {
  // 6500.5 K still counts as neutral, 6501 K does not. A NaN field fails its comparison, so it is
  // never neutral.
  return std::abs(kelvin - neutralKelvin) < 1 && std::abs(gamma - 1) < 0.001 && std::abs(contrast - 1) < 0.001 &&
         !inverted;
}

Json ColorAdjustment::toJson() const {
  return Json{{"kelvin", kelvin}, {"gamma", gamma}, {"contrast", contrast}, {"inverted", inverted}};
}

ColorAdjustment ColorAdjustment::fromJson(const Json& value) {
  json::requireObject(value, "ColorAdjustment");
  // Missing keys take their values from the member initializers, which stay the one place for
  // defaults.
  const ColorAdjustment defaults;
  return {json::optional<double>(value, "kelvin").value_or(defaults.kelvin),
          json::optional<double>(value, "gamma").value_or(defaults.gamma),
          json::optional<double>(value, "contrast").value_or(defaults.contrast),
          json::optional<bool>(value, "inverted").value_or(defaults.inverted)};
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::ColorAdjustment>::operator()(const tarnivox::ColorAdjustment& adjustment) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, adjustment.kelvin, adjustment.gamma, adjustment.contrast, adjustment.inverted);
  return seed;
}
