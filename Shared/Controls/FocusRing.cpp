/*
 * Turns the application's focus events into the place of a single ring widget. An event filter
 * keeps two facts, the control that last took the focus by keyboard and whether it holds the focus
 * now. place() works from them: it asks target() what to surround, then hides the ring or moves it
 * into that widget's parent. Apart from setShape, which only stores a property, the public static
 * functions forward to the one tracker, created on first use, so the QApplication has to exist by
 * then.
 */
#include "Shared/Controls/FocusRing.hpp"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include "Shared/Controls/AccessibleElement.hpp"
#include "Shared/Controls/Stacking.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {
constexpr char shapeKey[] = "tarnivoxFocusRingShape";
}  // namespace

// Watches every widget's focus events and moves the one ring.
class FocusRingTracker : public QObject {
 public:
  static FocusRingTracker& shared() {
    static auto* tracker = [] {
      auto* made = new FocusRingTracker(qApp);
      qApp->installEventFilter(made);
      return made;
    }();
    return *tracker;
  }

  FocusRing* shown() const { return ring_ && ring_->isVisible() ? ring_.data() : nullptr; }

  void delegate(QWidget& widget, std::function<QWidget*()> target) {
    delegates_.insert(&widget, std::move(target));
    // The hash is keyed by address, so the entry has to go with its widget; otherwise a new widget
    // at the same address would inherit the delegate.
    connect(&widget, &QObject::destroyed, this, [this, key = &widget] { delegates_.remove(key); });
  }

  void refresh(QWidget& widget) {
    if (keyboard_ == &widget && holdsFocus_) place();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusIn:
        if (watched->isWidgetType()) focusIn(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
        break;
      case QEvent::FocusOut:
        // keyboard_ is kept here. When a menu opens over a tabbed button, only holdsFocus_ falls;
        // when the focus returns with PopupFocusReason, focusIn finds the same widget and shows
        // the ring again.
        if (watched == keyboard_) {
          holdsFocus_ = false;
          place();
        }
        break;
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ParentChange:
        if (ring_ && watched == ring_->target_ && watched != ring_) place();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  explicit FocusRingTracker(QObject* parent) : QObject(parent) {}

  void focusIn(QWidget* widget, Qt::FocusReason reason) {
    switch (reason) {
      case Qt::TabFocusReason:
      case Qt::BacktabFocusReason:
      case Qt::ShortcutFocusReason:
        keyboard_ = widget;
        break;
      case Qt::ActiveWindowFocusReason:
      case Qt::PopupFocusReason:
      case Qt::OtherFocusReason:
        // The focus came back, or a program moved it: the ring stays only on its own control.
        if (keyboard_ != widget) keyboard_ = nullptr;
        break;
      default:  // a click
        keyboard_ = nullptr;
        break;
    }
    holdsFocus_ = keyboard_ != nullptr;
    place();
  }

  QWidget* target() const {
    if (!keyboard_ || !holdsFocus_) return nullptr;
    // The delegate is asked at each placement and its answer is not stored, which is why a changed
    // answer needs refresh().
    if (const auto found = delegates_.constFind(keyboard_.data()); found != delegates_.constEnd())
      return (*found) ? (*found)() : nullptr;
    return keyboard_;
  }

  void place() {
    QWidget* around = target();
    // The ring is a sibling of what it surrounds, so a top-level window or a widget without a
    // parent can't have one.
    if (!around || around->isWindow() || !around->isVisible() || !around->parentWidget()) {
      if (ring_) {
        ring_->hide();
        ring_->target_ = nullptr;
      }
      return;
    }
    QWidget* parent = around->parentWidget();
    // The ring is a child of the control's parent and is deleted with it. The QPointer then reads
    // null, and the next placement makes a new ring.
    if (!ring_) ring_ = new FocusRing(parent);
    // setParent hides a widget; surround() shows it again.
    if (ring_->parentWidget() != parent) ring_->setParent(parent);
    ring_->surround(around);
  }

  QPointer<QWidget> keyboard_;
  bool holdsFocus_ = false;
  QPointer<FocusRing> ring_;
  QHash<QWidget*, std::function<QWidget*()>> delegates_;
};

FocusRing::FocusRing(QWidget* parent) : QWidget(parent) {
  hideFromAccessibility(*this);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
}

void FocusRing::install() { FocusRingTracker::shared(); }

FocusRing* FocusRing::shown() { return FocusRingTracker::shared().shown(); }

void FocusRing::setShape(QWidget& widget, Shape shape) { widget.setProperty(shapeKey, int(shape)); }

void FocusRing::delegate(QWidget& widget, std::function<QWidget*()> target) {
  FocusRingTracker::shared().delegate(widget, std::move(target));
}

void FocusRing::refresh(QWidget& widget) { FocusRingTracker::shared().refresh(widget); }

void FocusRing::surround(QWidget* target) {
  target_ = target;
  // Within the parent: a ring that reached past it would be cut there anyway.
  setGeometry(target->geometry().adjusted(-margin, -margin, margin, margin) & parentWidget()->rect());
  stackOnTop({this});
  show();
  update();
}

void FocusRing::paintEvent(QPaintEvent*) {
  if (!target_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Both geometries are in the shared parent's coordinates, so subtracting the ring's position
  // gives its own, even where the parent's edge trimmed the ring.
  const QRectF control = QRectF(target_->geometry()).translated(-pos());
  // The pen is centred on its path: 1 + 3 / 2 = 2.5 puts the stroke from 1 to 4 beyond the
  // control, inside the margin of 5.
  const double reach = gap + thickness / 2;
  const QRectF ring = control.adjusted(-reach, -reach, reach, reach);
  const bool capsule = target_->property(shapeKey).toInt() == int(Shape::capsule);
  const double corner = capsule ? ring.height() / 2 : radius + reach;
  painter.setPen(QPen(Panel::withOpacity(Panel::accent(), opacity), thickness));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(ring, corner, corner);
}

}  // namespace tarnivox
