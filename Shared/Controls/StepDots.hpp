#pragma once
// One capsule per step of a stepped explanation, in a centred row: the current step's long and
// in the accent colour, the others round and faint. A change of step moves the long capsule on
// the given motion (its width and colour pass from the old dot to the new one); without motion
// at once. Decorative: hidden from assistive technologies and transparent to the pointer.

#include <vector>

#include <QRectF>
#include <QWidget>

#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Animation/Motion.hpp"

namespace tarnivox {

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

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // How much of the long capsule dot `index` has now: 1 for the current dot at rest.
  double share(int index) const;

  int count_;
  Look look_;
  Motion motion_;
  int current_ = 0;
  int previous_ = 0;
  AnimatedValue move_;  // 0 on the previous dot, 1 on the current one
};

}  // namespace tarnivox
