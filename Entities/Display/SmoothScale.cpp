/*
 * Derives from a native size and a pixel ceiling the widths a slider may offer, and turns a slider
 * position into one of them. The range comes first: it filters the anchors, and snapping takes its
 * tolerance and limits from it. A chosen width then gets its height from the native aspect ratio
 * to form a resolution. All results are computed anew from the two sizes on each call.
 */
#include "Entities/Display/SmoothScale.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "Entities/Common/IntegerRounding.hpp"

namespace tarnivox {
namespace {

constexpr std::array<std::int64_t, 20> kFamiliarWidths = {1024, 1152, 1280, 1366, 1440, 1600, 1680,
                                                          1792, 1920, 2048, 2304, 2560, 2880, 3008,
                                                          3200, 3360, 3840, 4096, 4480, 5120};

}  // namespace

SmoothScale::Range SmoothScale::range() const {
  const std::int64_t lower = evenedUp(native.width / 2);
  // Clearing the lowest bit lowers an odd limit to the even width below it.
  const std::int64_t upper = std::min(maxPixels.width, native.width * 2) & ~std::int64_t{1};
  // A ceiling below half the native width would put the upper end under the lower one; the range
  // then shrinks to the single width lower.
  return {lower, std::max(upper, lower)};
}

std::vector<std::int64_t> SmoothScale::anchors() const {
  const auto span = range();
  std::vector<std::int64_t> out;
  if (span.contains(native.width)) out.push_back(native.width);
  for (const auto width : kFamiliarWidths)
    if (span.contains(width)) out.push_back(width);
  std::sort(out.begin(), out.end());
  // A native width of 2560 is also a familiar one and enters twice. std::unique drops only
  // neighbouring repeats, so the sort must come first.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::int64_t SmoothScale::height(std::int64_t width) const {
  return evenedUp(roundedHalfAwayFromZero(static_cast<double>(native.height) * static_cast<double>(width) /
                                          static_cast<double>(native.width)));
}

std::int64_t SmoothScale::snapped(double value) const {
  const auto span = range();
  const auto marks = anchors();
  const std::int64_t* nearest = nullptr;
  double nearestDistance = 0;
  for (const auto& anchor : marks) {
    const double distance = std::abs(static_cast<double>(anchor) - value);
    if (!nearest || distance < nearestDistance) {
      nearest = &anchor;
      nearestDistance = distance;
    }
  }
  // With native width 2560 and a ceiling of 7680 the range is 1280 to 5120 and the tolerance 57.6:
  // 2600 snaps to 2560, while 2700 stays.
  const double tolerance = static_cast<double>(span.upperBound - span.lowerBound) * 0.015;
  if (nearest && nearestDistance <= tolerance) return *nearest;
  return span.clamped(evenedUp(roundedHalfAwayFromZero(value)));
}

CustomResolution SmoothScale::resolution(std::int64_t width) const {
  const std::int64_t h = height(width);
  return {width, h, maxPixels.width >= 2 * width && maxPixels.height >= 2 * h};
}

std::int64_t SmoothScale::percent(std::int64_t width) const {
  return roundedHalfAwayFromZero(static_cast<double>(width) / static_cast<double>(native.width) * 100);
}

}  // namespace tarnivox
