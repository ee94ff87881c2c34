#pragma once

namespace tarnivox {

// A colour of three single-precision channels, nominally 0...1 but not limited to it.
struct RGBColor {
  float red = 0;
  float green = 0;
  float blue = 0;

  friend bool operator==(const RGBColor&, const RGBColor&) = default;
};

}  // namespace tarnivox
