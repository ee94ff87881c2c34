/*
 * Draws a row of capsules in which one long shape passes from dot to dot. `setCurrent` records the
 * old and new index and runs `move_` from 0 to 1; `share` turns that progress into each dot's part
 * of the long shape, and both geometry and colour come from it. When the dots are pickable,
 * transparent buttons follow the same rectangles on each step of the motion. A click only emits
 * `picked`: the current step changes when the owner calls `setCurrent`.
 */
#include "Shared/Controls/StepDots.hpp"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QPainter>

#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Controls/SelectableAccessible.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

constexpr double faintOpacity = 0.25;  // of the primary colour: the tertiary look

// A pickable dot is a button, selected while its step is the current one.
QAccessibleInterface* stepDotAccessible(const QString& className, QObject* object) {
  // Qt also tries factories with the names of base classes, so the exact name is compared; it is
  // what makes the static cast below valid.
  if (className != QLatin1String("tarnivox::StepDotButton") || !object->isWidgetType()) return nullptr;
  auto* dot = static_cast<StepDotButton*>(object);
  return new SelectableAccessible(dot, QAccessible::Button, [dot] { return std::optional(dot->isCurrent()); });
}

}  // namespace

StepDotButton::StepDotButton(StepDots& dots, int index) : LiteralButton(&dots), dots_(dots), index_(index) {
  static const bool installed = [] {
    QAccessible::installFactory(stepDotAccessible);
    return true;
  }();
  (void)installed;
  // A click leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  usePointingHandWhileEnabled(*this);
}

bool StepDotButton::isCurrent() const { return dots_.current() == index_; }

StepDots::StepDots(int count, Look look, Motion motion, QWidget* parent)
    : QWidget(parent), count_(count), look_(look), motion_(motion), move_([this] {
        placeButtons();
        update();
      }, 1) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(QString());
}

void StepDots::setCurrent(int index, bool animated) {
  // Setting the current step again is ignored, so it does not restart a motion already running
  // towards it.
  if (index < 0 || index >= count_ || index == current_) return;
  previous_ = current_;
  current_ = index;
  // Announced only after `current_` has changed, because the accessible state of both buttons is
  // read from it through `isCurrent`.
  if (!buttons_.empty()) {
    announceSelectionChange(*buttons_[std::size_t(previous_)]);
    announceSelectionChange(*buttons_[std::size_t(current_)]);
  }
  if (animated) {
    move_.jumpTo(0);
    move_.animateTo(1, motion_);
  } else {
    move_.jumpTo(1);
  }
  // Called here as well as from the callback of `move_`, so the buttons match the new indices at
  // once.
  placeButtons();
  update();
}

void StepDots::makePickable(const std::function<QString(int)>& name) {
  if (!buttons_.empty()) return;
  // The constructor made the whole widget transparent to the mouse, which would keep clicks from
  // the child buttons too.
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  for (int i = 0; i < count_; ++i) {
    auto* button = new StepDotButton(*this, i);
    button->setAccessibleName(name(i));
    connect(button, &QAbstractButton::clicked, this, [this, i] {
      if (i != current_) emit picked(i);
    });
    buttons_.push_back(button);
  }
  placeButtons();
}

void StepDots::placeButtons() {
  if (buttons_.empty()) return;
  const auto rects = dotRects();
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    buttons_[i]->setGeometry(rects[i].adjusted(-pickMarginX, -pickMarginY, pickMarginX, pickMarginY).toAlignedRect());
}

void StepDots::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeButtons();
}

double StepDots::share(int index) const {
  const double t = std::clamp(move_.value(), 0.0, 1.0);
  // Until the first change both indices are 0, and the first dot has the whole share whatever the
  // progress is.
  if (index == current_) return previous_ == current_ ? 1 : t;
  if (index == previous_) return 1 - t;
  return 0;
}

std::vector<QRectF> StepDots::dotRects() const {
  std::vector<QRectF> rects;
  // The shares add up to 1, so the total width stays the same during a motion and the row does not
  // shift. With a current width of 18, height 6 and spacing 6, three dots take 18 + 2 * 12 = 42; a
  // quarter of the way the old dot is 15 wide and the new one 9, together still 24.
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
