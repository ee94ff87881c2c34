#pragma once
// The dotted background of the arrangement maps: dots of 2 points every `step` points in both
// directions, the first half a step in from the top-left corner. All dots are one path, built
// once per size and filled with one call.

#include <vector>

#include <QPainterPath>
#include <QSizeF>

class QColor;
class QPainter;

namespace tarnivox {

class DotGrid {
 public:
  explicit DotGrid(double step) : step_(step) {}

  double step() const { return step_; }
  // The dots for an area of `size`, made again only when the size changes.
  const QPainterPath& path(QSizeF size);
  void paint(QPainter& painter, QSizeF size, const QColor& colour);

  // The dot centres along an extent of this many points.
  static std::vector<double> centres(double extent, double step);
  static constexpr double diameter = 2;

 private:
  double step_;
  QSizeF size_{-1, -1};
  QPainterPath path_;
};

}  // namespace tarnivox
