/*
 * Turns a press into a move, a resize or a close, and then computes each frame from the start
 * frame and the pointer's whole way since the press, so that rounding does not add up.
 */
#include "Platform/Common/TitledPanelDrag.hpp"

#include <algorithm>
#include <cmath>

namespace tarnivox {

TitledPanelDrag::Press TitledPanelDrag::press(QPointF local, QPointF global, const Rect& frame) {
  drag_ = Press::none;
  const Point at{local.x(), local.y()};
  if (shape_.closeButton.insetBy(-4, -4).contains(at)) return Press::close;
  start_ = global;
  frameAtStart_ = frame;
  if (at.y < shape_.titleBarHeight)
    drag_ = Press::move;
  else if (at.x > frame.width() - shape_.grip && at.y > frame.height() - shape_.grip)
    drag_ = Press::resize;
  return drag_;
}

std::optional<Rect> TitledPanelDrag::frameAt(QPointF global, std::optional<double> aspect) const {
  const QPointF delta = global - start_;
  const Rect& start = frameAtStart_;
  if (drag_ == Press::move) return start.offsetBy(delta.x(), delta.y());
  if (drag_ != Press::resize) return std::nullopt;
  const Size min = shape_.minimumContent;
  double w = std::max(min.width, start.width() + delta.x());
  double h = std::max(min.height, start.height() - shape_.titleBarHeight + delta.y());
  // The width leads and the vertical drag is ignored. With aspect 2 and a minimum of 160 × 90, a
  // width of 160 gives height 80, which is raised to 90, and the width becomes 180.
  if (aspect && *aspect > 0) {
    h = std::round(w / *aspect);
    if (h < min.height) {
      h = min.height;
      w = std::round(h * *aspect);
    }
  }
  return Rect(start.minX(), start.minY(), w, h + shape_.titleBarHeight);
}

}  // namespace tarnivox
