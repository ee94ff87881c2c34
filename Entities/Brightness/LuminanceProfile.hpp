#pragma once
// How one display's brightness level maps to nits, so that brightness sync can match displays
// by luminance rather than by level.

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "Entities/Brightness/BrightnessBackend.hpp"

namespace tarnivox {

// Where a display's peak luminance comes from.
enum class MaxNitsSource { manual, model, fallback };

struct LuminanceProfile {
  // The shape of the mapping between level and luminance.
  struct Curve {
    enum Kind : int {
      linear,        // proportional between minimum and maximum
      power,         // perceptual backlight control: the level raised to `exponent`
      gammaDimming,  // software dimming: the table's multiplier raised to the display gamma
    };
    Kind kind = linear;
    double exponent = 0;  // only for `power`

    static Curve makeLinear() { return {linear, 0}; }
    static Curve makePower(double exponent) { return {power, exponent}; }
    static Curve makeGammaDimming() { return {gammaDimming, 0}; }

    friend bool operator==(const Curve& a, const Curve& b) {
      return a.kind == b.kind && (a.kind != power || a.exponent == b.exponent);
    }
  };

  static constexpr double perceptualExponent = 2;
  static constexpr double gamma = 2.2;
  static constexpr double backlightFloor = 0.1;
  static constexpr double defaultMaxNits = 300;

  struct Estimate {
    double nits = 0;
    MaxNitsSource source = MaxNitsSource::fallback;
    friend bool operator==(const Estimate&, const Estimate&) = default;
  };

  double minNits = 0;
  double maxNits = 0;
  Curve curve;

  // The minimum follows from the curve.
  LuminanceProfile(double maxNits, Curve curve);
  // Nothing for a pending or missing backend: those displays cannot be matched by luminance.
  static std::optional<LuminanceProfile> forBackend(std::optional<BrightnessBackend> backend, double maxNits);

  // The luminance of a level (limited to 0...1; NaN counts as 0).
  double nits(double level) const;
  // The level (0...1) that gives a luminance (limited to min...max). A profile whose maximum
  // does not exceed its minimum, and a NaN luminance, give 0.
  double level(double nits) const;

  // The peak luminance to assume when the user has entered none.
  static Estimate estimatedMaxNits(std::string_view name, bool isBuiltIn);

  friend bool operator==(const LuminanceProfile&, const LuminanceProfile&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::LuminanceProfile> {
  std::size_t operator()(const tarnivox::LuminanceProfile& profile) const noexcept;
};
