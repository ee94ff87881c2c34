#pragma once
// The star of a resolution row or scale tile: filled in yellow while the resolution is pinned,
// an empty star while the pointer is over its owner, nothing otherwise. A click pins or unpins.

#include <QAbstractButton>

#include "Features/SwitchMode/ResolutionChoice.hpp"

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
};

}  // namespace tarnivox
