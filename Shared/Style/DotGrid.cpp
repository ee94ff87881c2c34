#include "Shared/Style/DotGrid.hpp"

#include <cmath>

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

namespace {

bool whole(double value) { return std::abs(value - std::round(value)) < 1e-6; }

}  // namespace

const QPixmap& DotGrid::tile(const QColor& colour, double ratio) {
  if (!tile_.isNull() && tileColour_ == colour.rgba() && tileRatio_ == ratio) return tile_;
  tileColour_ = colour.rgba();
  tileRatio_ = ratio;
  tile_ = QPixmap();
  const double side = step_ * ratio;
  if (!(step_ > 0) || !(ratio > 0) || !whole(side)) return tile_;
  tile_ = QPixmap(int(std::lround(side)), int(std::lround(side)));
  tile_.setDevicePixelRatio(ratio);
  tile_.fill(Qt::transparent);
  QPainter painter(&tile_);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath dot;
  dot.addEllipse(QRectF(step_ / 2 - diameter / 2, step_ / 2 - diameter / 2, diameter, diameter));
  painter.fillPath(dot, colour);
  return tile_;
}

void DotGrid::paint(QPainter& painter, QSizeF size, const QColor& colour) {
  // Points to device pixels as the painter draws them: the device's own ratio, or the scale of a
  // widget drawn into a picture of another ratio.
  const QTransform device = painter.deviceTransform();
  const double ratio = device.m11();
  const bool wholePixels = device.type() <= QTransform::TxScale && device.m22() == ratio && ratio > 0 &&
                           whole(device.dx()) && whole(device.dy()) && colour.alpha() > 0;
  const QPixmap& square = wholePixels ? tile(colour, ratio) : QPixmap();
  if (square.isNull()) {
    painter.fillPath(path(size), colour);
    return;
  }
  // Only the squares whose dot centre lies inside the area: a dot is never cut off at the far edge
  // by a square of its own that the path would not have had.
  const double columns = double(centres(size.width(), step_).size());
  const double rows = double(centres(size.height(), step_).size());
  if (columns == 0 || rows == 0) return;
  painter.drawTiledPixmap(QRectF(0, 0, columns * step_, rows * step_), square);
}

}  // namespace tarnivox
