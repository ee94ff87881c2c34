#pragma once
// The keyboard focus, shown: a ring in the panel's accent around the control that Tab, Backtab
// or a shortcut gave the focus to. One ring serves the whole application: a transparent sibling
// laid over the focused control, so every control shows it without painting it itself. A click
// that moves the focus hides it, and it goes with the focus; it comes back when the focus
// returns to its control from a closed menu or an activated window.

#include <functional>

#include <QPointer>
#include <QWidget>

namespace tarnivox {

class FocusRing : public QWidget {
  Q_OBJECT

 public:
  enum class Shape { rounded, capsule };

  // Starts following the keyboard focus in every window; later calls do nothing.
  static void install();
  // The ring while it is shown, else null.
  static FocusRing* shown();
  // The ring goes around `widget` in this shape; rounded by default.
  static void setShape(QWidget& widget, Shape shape);
  // While `widget` has the focus, the ring goes around what `target` answers (the selected row
  // of a list) rather than around `widget`; around nothing while it answers null.
  static void delegate(QWidget& widget, std::function<QWidget*()> target);
  // Places the ring again if `widget` holds it: call when its delegate's answer changed.
  static void refresh(QWidget& widget);

  // The control the ring is around.
  QWidget* target() const { return target_; }

  // The ring's geometry and look, shared by paint and tests.
  static constexpr double gap = 1;        // between the control's edge and the ring
  static constexpr double thickness = 3;  // the ring's stroke
  static constexpr double radius = 6;     // of a rounded control's corners
  static constexpr double opacity = 0.6;  // of the accent
  static constexpr int margin = 5;        // the ring's reach beyond the control, in whole pixels

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit FocusRing(QWidget* parent);
  void surround(QWidget* target);

  QPointer<QWidget> target_;

  friend class FocusRingTracker;
};

}  // namespace tarnivox
