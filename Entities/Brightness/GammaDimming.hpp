#pragma once
#include <vector>

#include "Entities/Brightness/Brightness.hpp"

namespace tarnivox::GammaDimming {

// The share of the gamma table that software dimming keeps at level 0.
inline constexpr float floor = 0.1f;

// level × 0.9 + 0.1: level 0 keeps `floor` of the table, level 1 all of it.
float multiplier(Brightness level);
// Every element times the multiplier of `level`, length and order kept.
std::vector<float> scaled(const std::vector<float>& values, Brightness level);

}  // namespace tarnivox::GammaDimming
