/*
 * Computes the first size of a picture window from the display's aspect, and moves a dragged
 * window onto nearby screen edges.
 */
#include "Entities/PictureInPicture/PictureInPictureLayout.hpp"

#include <algorithm>
#include <cmath>

namespace tarnivox {

Size PictureInPictureLayout::defaultContentSize(Size display, Size screen, double fraction) {
  const Size largest{screen.width * fraction, screen.height * fraction};
  // Written as negated comparisons so that NaN is caught too, before the divisions.
  if (!(display.width > 0) || !(display.height > 0)) return largest;
  // A 1920 by 1080 display on a 1440 by 900 screen at 0.25 has scale 0.1875, giving 360 by 203.
  const double scale = std::min(largest.width / display.width, largest.height / display.height);
  return {std::round(display.width * scale), std::round(display.height * scale)};
}

std::optional<Rect> PictureInPictureLayout::snapped(const Rect& frame, const Rect& screen, double threshold,
                                                    double margin) {
  const Rect area = screen.insetBy(margin, margin);
  if (area.isNull()) return std::nullopt;  // a screen smaller than its margins has no edge to snap to
  const Rect f = frame.standardized();
  Point origin = f.origin;
  // The left and top edges are tried first and win when the opposite edge is also within reach.
  if (std::fabs(f.minX() - area.minX()) < threshold)
    origin.x = area.minX();
  else if (std::fabs(f.maxX() - area.maxX()) < threshold)
    origin.x = area.maxX() - f.width();
  if (std::fabs(f.minY() - area.minY()) < threshold)
    origin.y = area.minY();
  else if (std::fabs(f.maxY() - area.maxY()) < threshold)
    origin.y = area.maxY() - f.height();
  if (origin == f.origin) return std::nullopt;
  return Rect(origin, f.size);
}

}  // namespace tarnivox
