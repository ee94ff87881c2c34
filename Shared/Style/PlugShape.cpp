/*
 * Builds a connector's outline as one closed path with one or both lower corners cut, the cut
 * sized from the height alone.
 */
#include "Shared/Style/PlugShape.hpp"

namespace tarnivox {

QPainterPath PlugShape::path(const QRectF& rect) const {
  const double k = 0.42 * rect.height();
  const double midY = rect.center().y();
  QPainterPath path;
  path.moveTo(rect.left(), rect.top());
  path.lineTo(rect.right(), rect.top());
  if (cut == Cut::hdmi) {
    // For a rectangle from 0 to 10 in height, the sides end at 4 and the bottom corners move in by
    // 4.2.
    path.lineTo(rect.right(), midY - 1);
    path.lineTo(rect.right() - k, rect.bottom());
    path.lineTo(rect.left() + k, rect.bottom());
    path.lineTo(rect.left(), midY - 1);
  } else {
    path.lineTo(rect.right(), rect.bottom());
    path.lineTo(rect.left() + k, rect.bottom());
    path.lineTo(rect.left(), rect.bottom() - k);
  }
  path.closeSubpath();
  return path;
}

}  // namespace tarnivox
