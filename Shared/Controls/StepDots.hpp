#pragma once
// One capsule per step of a stepped explanation, in a centred row: the current step's long and
// in the accent colour, the others round and faint. A change of step moves the long capsule on
// the given motion (its width and colour pass from the old dot to the new one); without motion
// at once. Decorative by default: hidden from assistive technologies and transparent to the
// pointer. Made pickable, each dot becomes a button of its own (with some room around the
// capsule) that assistive technologies read by its name and as selected while current.

#include <functional>
#include <vector>

#include "Shared/Controls/LiteralButton.hpp"

#include <QRectF>
#include <QWidget>

#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Animation/Motion.hpp"

namespace tarnivox {

class StepDots;

// One dot's button when the dots are pickable: it draws nothing, the dots draw the capsule.
class StepDotButton : public LiteralButton {
  Q_OBJECT

 public:
  StepDotButton(StepDots& dots, int index);
  int index() const { return index_; }
  bool isCurrent() const;

 protected:
  void paintEvent(QPaintEvent*) override {}

 private:
  StepDots& dots_;
  int index_;
};

class StepDots : public QWidget {
  Q_OBJECT

 public:
  struct Look {
    double currentWidth;
    double height;
    double spacing;
  };

  StepDots(int count, Look look, Motion motion, QWidget* parent = nullptr);

  int count() const { return count_; }
  int current() const { return current_; }
  void setCurrent(int index, bool animated);
  // Where each dot is drawn now, left to right.
  std::vector<QRectF> dotRects() const;

  // Room around each capsule that a pickable dot's button also covers.
  static constexpr double pickMarginX = 2;
  static constexpr double pickMarginY = 6;
  // Makes every dot a button named `name(index)`; a click on a dot other than the current one
  // emits `picked`.
  void makePickable(const std::function<QString(int)>& name);
  // The dots' buttons, left to right; empty unless pickable.
  const std::vector<StepDotButton*>& buttons() const { return buttons_; }

 signals:
  void picked(int index);

 public:
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // How much of the long capsule dot `index` has now: 1 for the current dot at rest.
  double share(int index) const;
  void placeButtons();
  void resizeEvent(QResizeEvent* event) override;

  int count_;
  Look look_;
  Motion motion_;
  int current_ = 0;
  int previous_ = 0;
  AnimatedValue move_;  // 0 on the previous dot, 1 on the current one
  std::vector<StepDotButton*> buttons_;
};

}  // namespace tarnivox
