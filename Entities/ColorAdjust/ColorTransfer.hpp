#pragma once
// The colour maths behind gamma tables: white point from colour temperature, the contrast
// S-curve, the highlight lift, and the one function that builds a display's tables from
// dimming, lift and colour adjustment over its own base tables.

#include "Entities/ColorAdjust/ChannelTables.hpp"
#include "Entities/ColorAdjust/ColorAdjustment.hpp"

namespace tarnivox::ColorTransfer {

// A colour temperature as 0...255 channel values.
struct RGB {
  double r = 0;
  double g = 0;
  double b = 0;
  friend bool operator==(const RGB&, const RGB&) = default;
};

// Helland's approximation of a black body's colour at `kelvin`, each channel clamped to 0...255.
RGB helland(double kelvin);
// Channel multipliers relative to the 6500 K white, the largest equal to 1. The temperature is
// limited to 1900...10000; NaN counts as 6500.
ChannelTables::Components whitePoint(double kelvin);
// The S-shaped contrast curve through 0, 0.5 and 1; contrast exactly 1 changes nothing.
float sCurve(float x, float contrast);
// 1 − (1 − x)^lift for a lift above 1; otherwise x. `x` is first limited to 0...1.
float lift(float x, float lift);
// Each channel of `base` (reversed when inverted) through gamma, contrast, lift and the white
// point times `dim`, clamped to 0...1; every output channel as long as its base channel.
ChannelTables tables(float dim, float lift, const ColorAdjustment& adjustment, const ChannelTables& base);

}  // namespace tarnivox::ColorTransfer
