/*
 * Does the crop editor's arithmetic in unit coordinates: view points are divided by the view's
 * size, selections are kept inside the unit square, and pixels appear only in the readout.
 */
#include "Entities/PictureInPicture/CropSelection.hpp"

#include <algorithm>
#include <cmath>

#include "Entities/Common/IntegerRounding.hpp"

namespace tarnivox {

Point CropSelection::normalised(Point location, Size view) {
  const double x = location.x / std::max(view.width, 1.0);
  const double y = location.y / std::max(view.height, 1.0);
  // `std::clamp` would pass NaN through, so NaN is replaced by 0 first.
  return {std::clamp(std::isnan(x) ? 0.0 : x, 0.0, 1.0), std::clamp(std::isnan(y) ? 0.0 : y, 0.0, 1.0)};
}

Rect CropSelection::select(Point from, Point to) {
  const double width = std::max(std::fabs(from.x - to.x), minimumSide);
  const double height = std::max(std::fabs(from.y - to.y), minimumSide);
  // Dragging from 0.98 to 0.99 gives width 0.05, and x is pulled back from 0.98 to 0.95 so the
  // right edge stays at 1.
  const double x = std::min(std::min(from.x, to.x), 1 - width);
  const double y = std::min(std::min(from.y, to.y), 1 - height);
  return Rect(x, y, width, height);
}

Rect CropSelection::moved(const Rect& base, Point translation, Size view) {
  double x = base.origin.x + translation.x / std::max(view.width, 1.0);
  double y = base.origin.y + translation.y / std::max(view.height, 1.0);
  x = std::min(std::max(x, 0.0), 1 - base.size.width);
  y = std::min(std::max(y, 0.0), 1 - base.size.height);
  return Rect(Point{x, y}, base.size);
}

Point CropSelection::corner(const Rect& selection, int index) {
  // The double remainder also accepts negative indices: -1 becomes 3, the bottom left.
  switch (((index % 4) + 4) % 4) {
    case 0: return {selection.minX(), selection.minY()};
    case 1: return {selection.maxX(), selection.minY()};
    case 2: return {selection.maxX(), selection.maxY()};
    default: return {selection.minX(), selection.maxY()};
  }
}

std::string CropSelection::readout(const Rect& selection, Size pixelSize, int quarterTurns) {
  // An odd number of turns swaps the sides: half of each side of a 1920 by 1080 source turned once
  // reads "540 × 960".
  if (quarterTurns % 2 != 0) std::swap(pixelSize.width, pixelSize.height);
  const auto side = [](double fraction, double pixels) {
    const double value = fraction * pixels;
    return std::isfinite(value) ? std::to_string(roundedHalfAwayFromZero(value)) : std::string("0");
  };
  return side(selection.size.width, pixelSize.width) + " × " + side(selection.size.height, pixelSize.height);
}

}  // namespace tarnivox
