/*
 * Holds a slider's value and range and leads the user's writes through one path. Keys and
 * assistive actions call `write`, which shows the value through `setValue` and then emits
 * `edited`; a caller's `setValue` emits only `valueChanged`, so updating the slider from a model
 * is not reported as an edit. The end of a change is told separately, through `editFinished`. An
 * accessible factory, installed once, gives sliders an interface that reads and writes the same
 * value.
 */
#include "Shared/Controls/SliderBase.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace tarnivox {

namespace {

// A standard slider over the same value and range, without rounding or snapping.
class AccessibleSlider : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit AccessibleSlider(SliderBase* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters: with two base classes the value interface lies at another address than the
    // object, and the caller gets only a bare pointer.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QVariant currentValue() const override { return slider()->value(); }
  // An assistive write (a set, or an increment by the step) stays within the range; a value
  // that is no number is ignored.
  void setCurrentValue(const QVariant& value) override {
    bool isNumber = false;
    const double wanted = value.toDouble(&isNumber);
    // A text such as "nan" can convert successfully, so being finite is checked as well.
    if (!isNumber || !std::isfinite(wanted)) return;
    slider()->write(std::max(slider()->lower(), std::min(slider()->upper(), wanted)));
    slider()->finishEdit();
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value && !slider()->valueText().isEmpty()) return slider()->valueText();
    return QAccessibleWidget::text(t);
  }
  QVariant maximumValue() const override { return slider()->upper(); }
  QVariant minimumValue() const override { return slider()->lower(); }
  QVariant minimumStepSize() const override { return (slider()->upper() - slider()->lower()) / 10; }

 private:
  SliderBase* slider() const { return static_cast<SliderBase*>(widget()); }
};

bool isArrow(int key) {
  return key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Left || key == Qt::Key_Down;
}

QAccessibleInterface* accessibleSliders(const QString&, QObject* object) {
  if (auto* slider = qobject_cast<SliderBase*>(object)) return new AccessibleSlider(slider);
  return nullptr;
}

}  // namespace

SliderBase::SliderBase(double lower, double upper, QWidget* parent) : QWidget(parent), lower_(lower), upper_(upper) {
  // A static local runs its initializer once, so the factory is installed with the first slider
  // and not again for later ones.
  static const bool installed = [] {
    QAccessible::installFactory(accessibleSliders);
    return true;
  }();
  (void)installed;
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SliderBase::setValue(double value) {
  // Stops the loop in which a model answers `valueChanged` by setting the same value again.
  if (value == value_) return;
  const double previous = value_;
  value_ = value;
  valueDidChange(previous);
  update();
  emit valueChanged(value);
}

void SliderBase::setRange(double lower, double upper) {
  lower_ = lower;
  upper_ = upper;
  // The value itself is left as it is, even outside the new range, so it is passed as its own
  // previous value; subclasses still get the call because its place on the track may have moved.
  valueDidChange(value_);
  update();
}

double SliderBase::fraction(double value) const {
  const double span = upper_ - lower_;
  // Written as a negation so that a NaN span gives 0 too. Over 20...60, a value of 30 gives 10 /
  // 40 = 0.25, and 70 is held at 1.
  if (!(span > 0)) return 0;
  const double f = (value - lower_) / span;
  if (!(f > 0)) return 0;  // NaN included
  return f > 1 ? 1 : f;
}

void SliderBase::write(double value) {
  setValue(value);
  emit edited(value);
}

void SliderBase::keyPressEvent(QKeyEvent* event) {
  const double step = (upper_ - lower_) / 10;
  switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
      write(std::min(upper_, value_ + step));
      break;
    case Qt::Key_Left:
    case Qt::Key_Down:
      write(std::max(lower_, value_ - step));
      break;
    default:
      QWidget::keyPressEvent(event);
  }
}

void SliderBase::keyReleaseEvent(QKeyEvent* event) {
  if (!isArrow(event->key())) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  // A held key can send releases marked as auto-repeat between its presses; only the real release
  // ends the change.
  if (!event->isAutoRepeat()) editFinished();
}

}  // namespace tarnivox
