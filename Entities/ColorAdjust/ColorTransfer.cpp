/*
 * Computes the gamma tables for one display from its base tables and colour adjustment. tables()
 * limits the settings and combines white point and dimming into one gain per channel; channel()
 * then sends each entry through inversion, gamma, contrast, lift and gain, in that order. The gain
 * comes last, so dimming does not shift the midpoint of the contrast curve.
 */
#include "Entities/ColorAdjust/ColorTransfer.hpp"
#include "Entities/Common/ClosedRange.hpp"

#include <algorithm>
#include <cmath>

namespace tarnivox::ColorTransfer {
namespace {

// helland(6500): the white that every white point is relative to.
constexpr double neutralRed = 255;
constexpr double neutralGreen = 254.11008387561782;
constexpr double neutralBlue = 250.0419083427406;

double channelLimited(double value) { return std::clamp(value, 0.0, 255.0); }

// NaN takes the neutral value; anything else is limited to the range.
double limited(double value, const ClosedRange<double>& range, double neutral) {
  return std::isnan(value) ? neutral : range.clamped(value);
}

std::vector<float> channel(const std::vector<float>& base, bool inverted, float gamma, float contrast, float liftFactor,
                           float gain) {
  std::vector<float> out(base.size());
  const std::size_t count = base.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Inversion reads the base from its far end, so entry 0 of 256 takes entry 255 and the base's
    // own values are kept.
    const float v = inverted ? base[count - 1 - i] : base[i];
    // A negative base value would give NaN under a fractional gamma; fmax also turns a NaN entry
    // into 0.
    const float x = std::pow(std::fmax(v, 0.0f), gamma);
    const float y = sCurve(x, contrast);
    const float z = lift(y, liftFactor);
    out[i] = unitLimited(z * gain);
  }
  return out;
}

}  // namespace

// Works in hundreds of kelvin. Callers must limit the temperature first, as the logarithm for
// green needs a positive t.
RGB helland(double kelvin) {
  const double t = kelvin / 100;
  const double red = t <= 66 ? 255 : 329.698727446 * std::pow(t - 60, -0.1332047592);
  const double green =
      t <= 66 ? 99.4708025861 * std::log(t) - 161.1195681661 : 288.1221695283 * std::pow(t - 60, -0.0755148492);
  double blue = 0;
  if (t >= 66) {
    blue = 255;
  } else if (t <= 19) {
    blue = 0;
  } else {
    blue = 138.5177312231 * std::log(t - 10) - 305.0447927307;
  }
  return {channelLimited(red), channelLimited(green), channelLimited(blue)};
}

ChannelTables::Components whitePoint(double kelvin) {
  // At the lower limit of 1900 K, t is 19 and blue is exactly 0.
  const RGB rgb = helland(limited(kelvin, ColorAdjustment::kelvinRange, ColorAdjustment::neutralKelvin));
  const double r = rgb.r / neutralRed;
  const double g = rgb.g / neutralGreen;
  const double b = rgb.b / neutralBlue;
  // Dividing by the largest ratio keeps every gain at or below 1. At 10000 K blue is 255 / 250.04,
  // about 1.02, and becomes 1 while red and green shrink with it.
  const double largest = std::max({r, g, b});
  return {static_cast<float>(r / largest), static_cast<float>(g / largest), static_cast<float>(b / largest)};
}

float sCurve(float x, float contrast) {
  const float v = unitLimited(x);
  if (contrast == 1.0f) return v;
  // The halves mirror each other and meet at 0.5, so 0, 0.5 and 1 stay put. Contrast 1.3 moves
  // 0.25 to about 0.20 and 0.75 to about 0.80.
  if (v < 0.5f) return 0.5f * std::pow(2.0f * v, contrast);
  return 1.0f - 0.5f * std::pow(2.0f * (1.0f - v), contrast);
}

float lift(float x, float liftFactor) {
  const float v = unitLimited(x);
  // Brightens the middle but keeps both ends: factor 2 takes 0.5 to 1 - 0.5² = 0.75. Factors of 1
  // or below change nothing.
  if (liftFactor > 1.0f) return 1.0f - std::pow(1.0f - v, liftFactor);
  return v;
}

ChannelTables tables(float dim, float liftFactor, const ColorAdjustment& adjustment, const ChannelTables& base) {
  const auto m = whitePoint(adjustment.kelvin);
  const auto gamma = static_cast<float>(limited(adjustment.gamma, ColorAdjustment::gammaRange, 1));
  const auto contrast = static_cast<float>(limited(adjustment.contrast, ColorAdjustment::contrastRange, 1));
  const bool inverted = adjustment.inverted;
  return {channel(base.red, inverted, gamma, contrast, liftFactor, m.red * dim),
          channel(base.green, inverted, gamma, contrast, liftFactor, m.green * dim),
          channel(base.blue, inverted, gamma, contrast, liftFactor, m.blue * dim)};
}

}  // namespace tarnivox::ColorTransfer
