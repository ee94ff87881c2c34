#include "Shared/Style/DotGrid.hpp"

#include <QColor>
#include <QPainter>

namespace tarnivox {

std::vector<double> DotGrid::centres(double extent, double step) {
  std::vector<double> list;
  if (!(step > 0)) return list;
  for (double at = step / 2; at < extent; at += step) list.push_back(at);
  return list;
}

const QPainterPath& DotGrid::path(QSizeF size) {
  if (size == size_) return path_;
  size_ = size;
  path_ = QPainterPath();
  const auto rows = centres(size.height(), step_);
  for (double x : centres(size.width(), step_))
    for (double y : rows) path_.addEllipse(QRectF(x - diameter / 2, y - diameter / 2, diameter, diameter));
  return path_;
}

void DotGrid::paint(QPainter& painter, QSizeF size, const QColor& colour) { painter.fillPath(path(size), colour); }

}  // namespace tarnivox
