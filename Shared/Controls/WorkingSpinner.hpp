#pragma once
// The small progress indicator of a control whose work runs (a display change, a device
// switch): an open ring that turns while the work runs. With reduced motion it stands still. Decorative: the control it
// sits in says that it is busy.

#include <QWidget>

#include "Shared/Animation/AnimatedValue.hpp"

namespace tarnivox {

class WorkingSpinner : public QWidget {
  Q_OBJECT

 public:
  explicit WorkingSpinner(QWidget* parent = nullptr);

  // Starts or stops the turning; the caller shows and hides the spinner.
  void setSpinning(bool spinning);
  bool isSpinning() const { return spinning_; }
  // The ring's turn in degrees, 0…360.
  double angle() const;

  QSize sizeHint() const override;

  static constexpr double diameter = 12;
  static constexpr double lineWidth = 1.6;
  static constexpr double arcDegrees = 270;
  static constexpr double secondsPerTurn = 0.9;
  // Turns queued at once; the work ends long before.
  static constexpr int turns = 400;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool spinning_ = false;
  AnimatedValue turn_{[this] { update(); }};
};

}  // namespace tarnivox
