#pragma once
// The pointer on a titled panel of ours (a filter area, a picture-in-picture panel): a press on
// the close button closes it, a drag by the title bar moves it, a drag by the lower right corner
// resizes it, never below its minimum content and, when asked, keeping the content's aspect.
// Positions are the press's place in the panel and the pointer's global place, in points.

#include <optional>

#include <QPointF>

#include "Entities/Common/Geometry.hpp"

namespace tarnivox {

class TitledPanelDrag {
 public:
  struct Shape {
    double titleBarHeight = 0;
    Rect closeButton;     // in the panel; takes presses 4 points around it too
    double grip = 16;     // the resizing corner's side
    Size minimumContent;  // below the title bar
  };
  enum class Press { none, close, move, resize };

  explicit TitledPanelDrag(Shape shape) : shape_(shape) {}

  // What a press at `local` on a panel of `frame` does; a move or a resize starts there.
  Press press(QPointF local, QPointF global, const Rect& frame);
  // The panel's frame with the pointer at `global`; none while nothing is dragged. `aspect` is
  // the content's width over its height to keep while resizing.
  std::optional<Rect> frameAt(QPointF global, std::optional<double> aspect = std::nullopt) const;
  void release() { drag_ = Press::none; }
  bool isDragging() const { return drag_ == Press::move || drag_ == Press::resize; }

 private:
  Shape shape_;
  Press drag_ = Press::none;
  QPointF start_;
  Rect frameAtStart_;
};

}  // namespace tarnivox
