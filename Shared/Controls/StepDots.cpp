#include "Shared/Controls/StepDots.hpp"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

constexpr double faintOpacity = 0.25;  // of the primary colour: the tertiary look

}  // namespace

StepDots::StepDots(int count, Look look, Motion motion, QWidget* parent)
    : QWidget(parent), count_(count), look_(look), motion_(motion), move_([this] { update(); }, 1) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(QString());
}

void StepDots::setCurrent(int index, bool animated) {
  if (index < 0 || index >= count_ || index == current_) return;
  previous_ = current_;
  current_ = index;
  if (animated) {
    move_.jumpTo(0);
    move_.animateTo(1, motion_);
  } else {
    move_.jumpTo(1);
  }
  update();
}

double StepDots::share(int index) const {
  const double t = std::clamp(move_.value(), 0.0, 1.0);
  if (index == current_) return previous_ == current_ ? 1 : t;
  if (index == previous_) return 1 - t;
  return 0;
}

std::vector<QRectF> StepDots::dotRects() const {
  std::vector<QRectF> rects;
  const double total = look_.currentWidth + (count_ - 1) * (look_.height + look_.spacing);
  double x = (width() - total) / 2;
  const double y = (height() - look_.height) / 2;
  for (int i = 0; i < count_; ++i) {
    const double w = look_.height + (look_.currentWidth - look_.height) * share(i);
    rects.emplace_back(x, y, w, look_.height);
    x += w + look_.spacing;
  }
  return rects;
}

QSize StepDots::sizeHint() const {
  const double total = look_.currentWidth + (count_ - 1) * (look_.height + look_.spacing);
  return {int(std::ceil(total)), int(std::ceil(look_.height))};
}

void StepDots::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor faint = Panel::withOpacity(Panel::primary(palette()), faintOpacity);
  const auto rects = dotRects();
  for (int i = 0; i < count_; ++i)
    Panel::fillCapsule(painter, rects[std::size_t(i)], Panel::blend(faint, Panel::accent(), share(i)));
}

}  // namespace tarnivox
