#pragma once
#include <array>
#include <cstdint>

#include "Entities/ColorAdjust/ColorAdjustment.hpp"

namespace tarnivox {

// Named colour presets that set all four fields of an adjustment at once.
class ColorLook {
 public:
  enum Case : std::uint8_t { normal, evening, night, reading, cool, punchy, soft, inverted };

  static constexpr std::array<Case, 8> allCases{normal, evening, night, reading, cool, punchy, soft, inverted};

  constexpr ColorLook(Case value) : case_(value) {}  // NOLINT: cases convert implicitly
  constexpr operator Case() const { return case_; }  // NOLINT: allows switch and ==

  ColorAdjustment adjustment() const;

 private:
  Case case_;
};

}  // namespace tarnivox
