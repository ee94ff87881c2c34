#pragma once
// The large slider of the control panel and the display pages: a capsule track whose fill
// grows from the leading edge, with a symbol at the leading end. A press anywhere sets the
// value under the pointer; a drag writes every step; the value is continuous.

#include <QBrush>

#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Controls/SliderBase.hpp"

namespace tarnivox {

class CapsuleSlider : public SliderBase {
  Q_OBJECT

 public:
  CapsuleSlider(double lower, double upper, QString systemImage, QBrush fill, double height,
                QWidget* parent = nullptr);

  double capsuleHeight() const { return height_; }
  QString systemImage() const { return systemImage_; }
  void setSystemImage(const QString& systemImage);
  bool isDragging() const { return dragging_; }

  // The value a pointer at `x` (from the leading edge) writes.
  double valueAt(double x) const;
  // The capsule as drawn now, growth included, in widget coordinates.
  QRectF capsuleRect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // While dragging the capsule grows by this factor vertically; the widget keeps room for it.
  static constexpr double dragGrowth = 1.12;
  static constexpr double symbolShare = 0.46;  // symbol size as a share of the height

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void valueDidChange(double previous) override;

 private:
  void setDragging(bool dragging);

  QString systemImage_;
  QBrush fill_;
  double height_;
  bool dragging_ = false;
  AnimatedValue shownFraction_;
  AnimatedValue growth_;
};

}  // namespace tarnivox
