#pragma once
// One refresh rate: a row of dots whose number grows with the rate (60 Hz draws 6, 120 Hz 12,
// at most 24), fading in from left to right, and the rate in hertz under it.

#include <vector>

#include <QAbstractButton>

#include "Shared/Animation/AnimatedValue.hpp"

namespace tarnivox {

class RateTile : public QAbstractButton {
  Q_OBJECT

 public:
  RateTile(double hertz, bool isCurrent, QWidget* parent = nullptr);

  double hertz() const { return hertz_; }
  bool isCurrent() const { return isChecked(); }

  // The rate over ten, rounded, between 2 and 24.
  static int dotCount(double hertz);
  // The dots in a strip of `width`, dotsHeight high: each dot's rect and opacity.
  struct Dot {
    QRectF rect;
    double opacity;
  };
  static std::vector<Dot> dots(double hertz, double width);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr double horizontalPadding = 8;
  static constexpr double verticalPadding = 7;
  static constexpr double spacing = 4;
  static constexpr double dotsHeight = 16;
  static constexpr double dotSize = 8;
  static constexpr double radius = 9;
  static constexpr double textPoints = 12;
  static constexpr int minimumDots = 2;
  static constexpr int maximumDots = 24;

  // The hover look's share, fading in and out.
  double hover() const { return hover_.value(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  double textHeight() const;

  double hertz_;
  AnimatedValue hover_{[this] { update(); }};  // 0 at rest, 1 under the pointer
};

}  // namespace tarnivox
