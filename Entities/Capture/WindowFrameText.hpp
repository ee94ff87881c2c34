#pragma once
// A remembered window frame as the settings keep it: "x y width height" in points, the numbers
// in their shortest exact decimal form. Read strictly: four finite numbers separated by single
// spaces, a width and height above 0; anything else is no frame.

#include <optional>
#include <string>
#include <string_view>

#include "Entities/Common/Geometry.hpp"

namespace tarnivox {

struct WindowFrameText {
  static std::string format(const Rect& frame);
  static std::optional<Rect> parse(std::string_view text);
};

}  // namespace tarnivox
