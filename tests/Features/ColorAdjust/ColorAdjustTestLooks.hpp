#pragma once
// The two saved adjustments the colour adjustment tests switch between.

#include "Entities/ColorAdjust/ColorAdjustment.hpp"

namespace tarnivox::color_adjust_test {

inline const ColorAdjustment kNight{2700, 1, 0.9, false};
inline const ColorAdjustment kEvening{4500, 1, 1, false};

}  // namespace tarnivox::color_adjust_test
