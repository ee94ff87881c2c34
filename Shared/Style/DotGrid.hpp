#pragma once
// The dotted background of the arrangement maps: dots of 2 points every `step` points in both
// directions, the first half a step in from the top-left corner. All dots are one path, built
// once per size and filled with one call. Where a step is a whole number of device pixels and
// the painter only moves by whole pixels, one step's square is drawn once into a pixmap and laid
// as tiles instead: every dot falls on the same pixels either way, and a tile is copied rather
// than rasterised on each paint.

#include <vector>

#include <QPainterPath>
#include <QPixmap>
#include <QRgb>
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

  // The square of one step with its dot, for `colour` at `ratio` device pixels a point; null when
  // a step is no whole number of device pixels. Made again only when the colour or ratio changes.
  const QPixmap& tile(const QColor& colour, double ratio);

 private:
  double step_;
  QSizeF size_{-1, -1};
  QPainterPath path_;
  QPixmap tile_;
  QRgb tileColour_ = 0;
  double tileRatio_ = 0;
};

}  // namespace tarnivox
