#pragma once
#include <cstddef>
#include <functional>

#include "Entities/Common/ClosedRange.hpp"
#include "Entities/Common/Json.hpp"

namespace tarnivox {

// One display's colour temperature, gamma, contrast and inversion, as the user sets them.
// The fields keep whatever they are given; the ranges apply when tables are built.
struct ColorAdjustment {
  static constexpr ClosedRange<double> kelvinRange{1900, 10000};
  static constexpr ClosedRange<double> gammaRange{0.5, 2};
  static constexpr ClosedRange<double> contrastRange{0.5, 1.5};
  static constexpr double neutralKelvin = 6500;

  double kelvin = neutralKelvin;
  double gamma = 1;
  double contrast = 1;
  bool inverted = false;

  // Neutral within the sliders' resolution.
  bool isIdentity() const;

  friend bool operator==(const ColorAdjustment&, const ColorAdjustment&) = default;

  // {"kelvin", "gamma", "contrast", "inverted"}: all four written; each read as optional with
  // its default, a value of the wrong type failing the whole record.
  Json toJson() const;
  static ColorAdjustment fromJson(const Json& value);
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::ColorAdjustment> {
  std::size_t operator()(const tarnivox::ColorAdjustment& adjustment) const noexcept;
};
