#pragma once
// The star of a resolution row or scale tile: filled in yellow while the resolution is pinned,
// an empty star while the pointer is over its owner, nothing otherwise. A click pins or unpins.

#include <QAbstractButton>

#include "Features/SwitchMode/ResolutionChoice.hpp"
#include "Shared/Animation/AnimatedValue.hpp"

namespace tarnivox {

class PinButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit PinButton(ResolutionChoice choice, QWidget* parent = nullptr);

  // Whether the pointer is over the owner; an unpinned star shows only then.
  void setShown(bool shown);
  void setChoice(ResolutionChoice choice);
  // Drawn and clickable.
  bool isOffered() const { return shown_ || pinned_; }
  // How much of the empty star is drawn: it fades in and out with its owner's hover.
  double emptyStarOpacity() const { return fade_.value(); }

  QSize sizeHint() const override;

  static constexpr double side = 16;
  static constexpr double symbolPoints = 10.5;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  void reflect();

  ResolutionChoice choice_;
  bool shown_ = false;
  bool pinned_ = false;
  AnimatedValue fade_{[this] { update(); }};
};

}  // namespace tarnivox
