#include "Shared/Animation/FramePainting.hpp"

#include <algorithm>
#include <vector>

#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

namespace tarnivox {

void paintInBands(QPainter& painter, const QRect& area, double ratio, const std::function<void(QPainter&)>& paint) {
  const double band = bandRows / ratio;
  const double bottom = area.top() + area.height();
  for (double top = area.top(); top < bottom; top += band) {
    painter.save();
    painter.setClipRect(QRectF(area.left(), top, area.width(), std::min(band, bottom - top)), Qt::IntersectClip);
    paint(painter);
    painter.restore();
  }
}

double paintRatio(const QPainter& painter, const QWidget& widget) {
  const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
  return target ? target->devicePixelRatioF() : widget.devicePixelRatioF();
}

const QPixmap& Backdrop::picture(const QWidget& widget, double ratio) {
  const QPoint place = widget.mapTo(widget.window(), QPoint(0, 0));
  const qint64 palette = widget.palette().cacheKey();
  if (!picture_.isNull() && ratio == ratio_ && palette == palette_ && place == place_ && widget.size() == size_)
    return picture_;
  ++builds_;
  ratio_ = ratio;
  palette_ = palette;
  place_ = place;
  size_ = widget.size();
  picture_ = QPixmap(widget.size() * ratio);
  picture_.setDevicePixelRatio(ratio);
  picture_.fill(widget.palette().color(QPalette::Window));
  QPainter painter(&picture_);
  std::vector<QWidget*> behind;
  for (QWidget* above = widget.parentWidget(); above; above = above->isWindow() ? nullptr : above->parentWidget())
    behind.push_back(above);
  for (auto it = behind.rbegin(); it != behind.rend(); ++it) {
    QWidget* above = *it;
    const QRect under(widget.mapTo(above, QPoint(0, 0)), widget.size());
    above->render(&painter, QPoint(0, 0), QRegion(under),
                  above->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
  }
  return picture_;
}

}  // namespace tarnivox
