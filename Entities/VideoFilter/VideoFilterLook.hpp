#pragma once
// The ready-made colour looks of the filter controls. A look owns fourteen colour and
// sharpness parameters of a filter; geometry, the table, its mix and the white level stay the
// user's.

#include <array>
#include <cstdint>
#include <string_view>

#include "Entities/VideoFilter/RGBColor.hpp"
#include "Entities/VideoFilter/VideoFilter.hpp"

namespace tarnivox {

class VideoFilterLook {
 public:
  enum Case : std::uint8_t { original, cinema, vivid, crisp, film, ice, mono, vintage };

  static constexpr std::array<Case, 8> allCases{original, cinema, vivid, crisp, film, ice, mono, vintage};

  constexpr VideoFilterLook(Case value) : case_(value) {}  // NOLINT: cases convert implicitly
  constexpr operator Case() const { return case_; }        // NOLINT: allows switch and ==

  // The title shown on the look's tile.
  std::string_view title() const;
  // The neutral-geometry filter that stands for the look.
  VideoFilter filter() const;
  // `target` with the look's fourteen parameters written in.
  VideoFilter applied(VideoFilter target) const;
  // Each of the look's parameters within 0.0005 of the look's value.
  bool matches(const VideoFilter& candidate) const;
  // The look's grade of a sample colour, for the tile's swatch.
  RGBColor preview(RGBColor color) const;

 private:
  Case case_;
};

}  // namespace tarnivox
