/*
 * Draws one right-aligned line of text and rolls it over when it changes. setText keeps the old
 * and new texts with a direction, then runs roll_ from 0 to 1. Each step repaints, and paintEvent
 * turns the progress into offsets and opacities.
 */
#include "Shared/Controls/NumericText.hpp"

#include <cmath>

#include <QPainter>

namespace tarnivox {

NumericText::NumericText(QWidget* parent)
    : QWidget(parent), roll_([this] { update(); }, 1), motion_(Motion::spring(0.3, 0.9)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void NumericText::setText(const QString& text, double value) {
  if (text == text_) return;
  previous_ = text_;
  direction_ = value >= value_ && !countsDown_ ? 1 : -1;
  text_ = text;
  value_ = value;
  updateGeometry();
  // A hidden widget or a first text has nothing to roll from, so it goes straight to the end
  // state.
  if (isVisible() && !previous_.isEmpty()) {
    roll_.jumpTo(0);
    roll_.animateTo(1, motion_);
  } else {
    roll_.jumpTo(1);
  }
  update();
}

QSize NumericText::sizeHint() const {
  const QFontMetricsF metrics(font());
  return QSize(int(std::ceil(metrics.horizontalAdvance(text_))), int(std::ceil(metrics.height())));
}

void NumericText::setOpacity(double opacity) {
  opacity = std::clamp(opacity, 0.0, 1.0);
  if (opacity == opacity_) return;
  opacity_ = opacity;
  update();
}

void NumericText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(foregroundRole()));
  const double shown = std::clamp(roll_.value(), 0.0, 1.0);
  const double travel = height() * 0.6 * direction_;
  const auto draw = [&](const QString& text, double offset, double opacity) {
    painter.setOpacity(opacity_ * opacity);
    painter.drawText(QRectF(rect()).translated(0, offset), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
  };
  // At height 20, rolling up, travel is 12: at 0.25 the old text is 3 higher with opacity 0.75,
  // the new one 9 lower with 0.25.
  if (shown < 1) draw(previous_, -travel * shown, 1 - shown);
  draw(text_, travel * (1 - shown), shown);
}

}  // namespace tarnivox
