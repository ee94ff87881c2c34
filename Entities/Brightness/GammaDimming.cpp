/*
 * Software dimming as one factor for the whole table: level 0.5 gives 0.5 × 0.9 + 0.1 = 0.55, so
 * an entry of 0.8 becomes 0.44.
 */
#include "Entities/Brightness/GammaDimming.hpp"

namespace tarnivox::GammaDimming {

float multiplier(Brightness level) { return level.value() * 0.9f + floor; }

std::vector<float> scaled(const std::vector<float>& values, Brightness level) {
  const float factor = multiplier(level);
  std::vector<float> out;
  out.reserve(values.size());
  for (const float value : values) out.push_back(value * factor);
  return out;
}

}  // namespace tarnivox::GammaDimming
