/*
 * Draws a capsule slider and turns pointer positions into values. A press or move writes the value
 * under the pointer through the base class; valueDidChange then moves the shown fraction, and its
 * frames repaint the widget. A second animated value, the growth, scales the capsule's height
 * during a drag.
 */
#include "Shared/Controls/CapsuleSlider.hpp"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {
const Motion glide = Motion::spring(0.25, 0.85);  // a value set from elsewhere
const Motion grow = Motion::spring(0.3, 0.6);     // start and end of a drag
}  // namespace

CapsuleSlider::CapsuleSlider(double lower, double upper, QString systemImage, QBrush fill, double height,
                             QWidget* parent)
    : SliderBase(lower, upper, parent),
      systemImage_(std::move(systemImage)),
      fill_(std::move(fill)),
      height_(height),
      shownFraction_([this] { update(); }),
      growth_([this] { update(); }, 1) {
  // The height is fixed at the grown size, so a drag does not shift the layout: 20 becomes 22.4,
  // rounded up to 23.
  setFixedHeight(int(std::ceil(height_ * dragGrowth)));
  usePointingHandWhileEnabled(*this);
}

void CapsuleSlider::setSystemImage(const QString& systemImage) {
  if (systemImage == systemImage_) return;
  systemImage_ = systemImage;
  update();
}

QSize CapsuleSlider::sizeHint() const { return QSize(int(height_ * 6), int(std::ceil(height_ * dragGrowth))); }
QSize CapsuleSlider::minimumSizeHint() const { return QSize(int(std::ceil(height_)), sizeHint().height()); }

// With a range of 10 to 110 and a width of 200, x = 50 gives 0.25 and so 35; x = 250 is clamped to
// 110. At a width of 1 or less, x itself serves as the fraction, which avoids dividing by zero.
double CapsuleSlider::valueAt(double x) const {
  const double w = width();
  double f = w > 1 ? x / w : x;
  f = std::clamp(f, 0.0, 1.0);
  return lower() + (upper() - lower()) * f;
}

QRectF CapsuleSlider::capsuleRect() const {
  // The capsule is centred, so it grows equally up and down.
  const double shown = height_ * growth_.value();
  return QRectF(0, (height() - shown) / 2, width(), shown);
}

void CapsuleSlider::valueDidChange(double) {
  // The fill follows the pointer directly while dragging and glides otherwise; a slider not
  // on screen yet has nothing to glide from.
  if (dragging_ || !isVisible()) {
    shownFraction_.jumpTo(fraction());
  } else {
    shownFraction_.animateTo(fraction(), glide);
  }
}

void CapsuleSlider::setDragging(bool dragging) {
  // Without this check, a release that ends no drag would start the growth animation again.
  if (dragging == dragging_) return;
  dragging_ = dragging;
  growth_.animateTo(dragging ? dragGrowth : 1, grow);
}

void CapsuleSlider::mousePressEvent(QMouseEvent* event) {
  // The hit area is the capsule's band; its rounded ends count whole.
  const QRectF band(0, (height() - height_) / 2, width(), height_);
  if (event->button() != Qt::LeftButton || !band.contains(event->position())) {
    event->ignore();
    return;
  }
  // The drag starts before the write so that valueDidChange finds dragging_ set and jumps to the
  // pointer instead of gliding.
  setDragging(true);
  write(valueAt(event->position().x()));
}

void CapsuleSlider::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  write(valueAt(event->position().x()));
}

void CapsuleSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) setDragging(false);
}

void CapsuleSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(isEnabled() ? 1 : 0.45);
  const QRectF capsule = capsuleRect();
  Panel::fillCapsule(painter, capsule, Panel::trackColour(*this));
  // The fill never gets narrower than a circle under the symbol.
  const double fillWidth = std::max(height_, std::clamp(shownFraction_.value(), 0.0, 1.0) * width());
  // At height 20 and width 200, a fraction of 0.05 would be 10 wide, so 20 is drawn. The clamp
  // keeps a glide that springs past 1 inside the track.
  Panel::fillCapsule(painter, QRectF(capsule.left(), capsule.top(), fillWidth, capsule.height()), fill_);
  Symbols::paint(painter, systemImage_.toStdString(), QPointF(height_ / 2, capsule.center().y()),
                 symbolShare * height_, Panel::sliderGlyph(), QFont::Medium);
}

}  // namespace tarnivox
