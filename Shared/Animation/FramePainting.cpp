/*
 * Makes repeated painting cheaper and keeps it aligned to device pixels. paintInBands splits one
 * paint into clipped strips, Backdrop keeps a picture of what lies behind a widget, and
 * PiecePicture keeps a few pictures of a piece by scale and position within a pixel. The two
 * caches rebuild when the pixel ratio or the palette changes. PiecePicture::draw picks a picture
 * through make or nearest, then copies or rescales it.
 */
#include "Shared/Animation/FramePainting.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

namespace tarnivox {

void paintInBands(QPainter& painter, const QRect& area, double ratio, const std::function<void(QPainter&)>& paint) {
  const double band = bandRows / ratio;
  // QRect::bottom() would be one less than this. With bands of 32, a height of 100 gives three
  // full bands and one of 4; an empty height paints nothing.
  const double bottom = area.top() + area.height();
  for (double top = area.top(); top < bottom; top += band) {
    painter.save();
    // Paint runs in full for each band, so it must draw the same every time. Intersecting keeps
    // the caller's own clip in force.
    painter.setClipRect(QRectF(area.left(), top, area.width(), std::min(band, bottom - top)), Qt::IntersectClip);
    paint(painter);
    painter.restore();
  }
}

double paintRatio(const QPainter& painter, const QWidget& widget) {
  // The surface really painted on may have another ratio than the widget, as when it is rendered
  // into a pixmap.
  const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
  return target ? target->devicePixelRatioF() : widget.devicePixelRatioF();
}

const QPixmap& Backdrop::picture(const QWidget& widget, double ratio) {
  const QPoint place = widget.mapTo(widget.window(), QPoint(0, 0));
  const qint64 palette = widget.palette().cacheKey();
  // The place in the window counts as well, since moving the widget changes what is behind it.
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
  // Collected from the nearest parent outwards, so drawn in reverse: the window first, nearer
  // parents over it. No flag asks for children, which keeps the widget itself and its siblings out
  // of the picture.
  for (auto it = behind.rbegin(); it != behind.rend(); ++it) {
    QWidget* above = *it;
    const QRect under(widget.mapTo(above, QPoint(0, 0)), widget.size());
    above->render(&painter, QPoint(0, 0), QRegion(under),
                  above->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
  }
  return picture_;
}

namespace {

// Pictures kept per piece: its rest states and a place or two besides.
constexpr std::size_t keptPictures = 4;
// Fractions of a device pixel this close are the same place.
constexpr double sameFraction = 1.0 / 64;

bool sameScale(double a, double b) { return std::abs(a - b) < 1e-9; }
bool samePlace(QPointF a, QPointF b) {
  return std::abs(a.x() - b.x()) < sameFraction && std::abs(a.y() - b.y()) < sameFraction;
}

}  // namespace

PiecePicture::PiecePicture(QRectF box, std::function<void(QPainter&)> paint) : box_(box), paint_(std::move(paint)) {}

const PiecePicture::Made& PiecePicture::make(double scale, QPointF fraction, double ratio) {
  for (const Made& made : made_)
    if (sameScale(made.scale, scale) && samePlace(made.fraction, fraction)) return made;
  // The picture made first goes first, however recently it was used. The returned reference points
  // into made_, so use it before that changes.
  if (made_.size() >= keptPictures) made_.erase(made_.begin());
  ++builds_;
  // The device pixels the piece covers, from the origin's device pixel.
  const QRectF covered(fraction + box_.topLeft() * scale * ratio, box_.size() * scale * ratio);
  const QPoint corner(int(std::floor(covered.left())), int(std::floor(covered.top())));
  // Rounds outwards to whole pixels. A box from -10, 20 wide, at scale 1, ratio 2 and fraction
  // 0.25 covers -19.75 to 20.25, so the corner is -20 and the width 41.
  const QSize size(int(std::ceil(covered.right())) - corner.x(), int(std::ceil(covered.bottom())) - corner.y());
  QPixmap picture(size.expandedTo(QSize(1, 1)));
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // Puts the origin where the corner leaves it, in the example at (0.25 + 20) / 2 = 10.125. Moving
  // before scaling keeps this offset unscaled.
  painter.translate((fraction - QPointF(corner)) / ratio);
  painter.scale(scale, scale);
  paint_(painter);
  painter.end();
  made_.push_back(Made{scale, fraction, corner, std::move(picture)});
  return made_.back();
}

// For scale 1, a picture at 1.5 costs 0.5 and one at 0.9 costs 1.1, so the larger wins. Null only
// when none is kept.
const PiecePicture::Made* PiecePicture::nearest(double scale) const {
  const Made* best = nullptr;
  for (const Made& made : made_) {
    // A larger picture scaled down keeps more detail than a smaller one scaled up.
    const auto cost = [scale](const Made& m) { return std::abs(m.scale - scale) + (m.scale < scale ? 1.0 : 0.0); };
    if (!best || cost(made) < cost(*best)) best = &made;
  }
  return best;
}

void PiecePicture::draw(QPainter& painter, const QWidget& widget, QPointF origin, double scale, double ratio,
                        bool exact) {
  const qint64 palette = widget.palette().cacheKey();
  if (ratio != ratio_ || palette != palette_) {
    made_.clear();
    ratio_ = ratio;
    palette_ = palette;
  }
  // The origin in device pixels, with the painter's own move.
  const QPointF device = (origin + QPointF(painter.worldTransform().dx(), painter.worldTransform().dy())) * ratio;
  // Floor keeps the fraction from 0 up to 1 for negative places too: -3.25 gives pixel -4 and
  // fraction 0.75.
  const QPointF pixel(std::floor(device.x()), std::floor(device.y()));
  const QPointF fraction = device - pixel;
  painter.save();
  // Only the painter's move was carried into the device origin, so the painter must not be scaled
  // or turned.
  painter.setWorldTransform(QTransform());
  // Without exact, the piece is painted only when no picture is kept; otherwise the nearest one is
  // stretched.
  const Made* made = exact || made_.empty() ? &make(scale, fraction, ratio) : nearest(scale);
  if (sameScale(made->scale, scale) && samePlace(made->fraction, fraction)) {
    // A copy, pixel for pixel.
    painter.drawPixmap((pixel + QPointF(made->corner)) / ratio, made->picture);
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(device / ratio);
    painter.scale(scale / made->scale, scale / made->scale);
    // This offset is measured at the picture's own scale, so it has to follow the scaling.
    painter.translate((QPointF(made->corner) - made->fraction) / ratio);
    painter.drawPixmap(QPointF(0, 0), made->picture);
  }
  painter.restore();
}

}  // namespace tarnivox
