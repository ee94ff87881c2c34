/*
 * Draws an open ring whose start angle comes from one animated value. setSpinning sends that value
 * on a long linear run or back to zero, and painting reads it through angle(), reduced to a single
 * turn.
 */
#include "Shared/Controls/WorkingSpinner.hpp"

#include <cmath>

#include <QPainter>

#include "Shared/Animation/Motion.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

WorkingSpinner::WorkingSpinner(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WorkingSpinner::setSpinning(bool spinning) {
  // A repeated call must not begin the run again. Starting asks for all of it at once: 360 × 400 =
  // 144000 degrees over 0.9 × 400 = 360 seconds.
  if (spinning_ == spinning) return;
  spinning_ = spinning;
  if (spinning)
    turn_.animateTo(360.0 * turns, Motion::linear(secondsPerTurn * turns));
  else
    turn_.jumpTo(0);
}

double WorkingSpinner::angle() const { return std::fmod(turn_.value(), 360.0); }

QSize WorkingSpinner::sizeHint() const {
  const int side = static_cast<int>(std::ceil(diameter));
  return {side, side};
}

void WorkingSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The pen straddles the ring's edge, so one line width comes off to keep the stroke inside: 12 −
  // 1.6 = 10.4 across.
  const double side = std::min({diameter, static_cast<double>(width()), static_cast<double>(height())}) - lineWidth;
  const QRectF ring(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
  QPen pen(Panel::secondary(palette()), lineWidth);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  // Qt counts angles anticlockwise in sixteenths of a degree; the ring turns clockwise.
  painter.drawArc(ring, static_cast<int>(std::lround((90 - angle()) * 16)), static_cast<int>(-arcDegrees * 16));
}

}  // namespace tarnivox
