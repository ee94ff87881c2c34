#pragma once
// The smooth-scale slider: any even width between half and twice the native width, snapping
// to familiar widths, for HiDPI through a virtual backing display.

#include <cstdint>
#include <vector>

#include "Entities/Common/ClosedRange.hpp"
#include "Entities/Display/CustomResolution.hpp"
#include "Entities/Common/PixelSize.hpp"

namespace tarnivox {

struct SmoothScale {
  using Range = ClosedRange<std::int64_t>;

  PixelSize native;     // pixels: the 100 % width and the aspect ratio of every width
  PixelSize maxPixels;  // the most pixels a chosen width may need

  // Widths in points the slider covers, both ends included.
  Range range() const;
  // Ascending widths the slider snaps to: the native width and the familiar widths in range.
  std::vector<std::int64_t> anchors() const;
  // The even height of a width at the native aspect ratio.
  std::int64_t height(std::int64_t width) const;
  // The width for a slider position: the nearest anchor within 1.5 % of the range's span,
  // else the even whole width inside the range.
  std::int64_t snapped(double value) const;
  // HiDPI whenever twice the size fits in maxPixels.
  CustomResolution resolution(std::int64_t width) const;
  std::int64_t percent(std::int64_t width) const;

  friend bool operator==(const SmoothScale&, const SmoothScale&) = default;
};

}  // namespace tarnivox
