#pragma once
// An on/off switch in the mini size: a capsule track, tinted with the accent colour while on,
// and a white knob at the end of the state. Checkable; its accessible name is the caller's title.

#include "Shared/Controls/LiteralButton.hpp"

namespace tarnivox {

class PanelSwitch : public LiteralButton {
  Q_OBJECT

 public:
  explicit PanelSwitch(const QString& title, QWidget* parent = nullptr);

  QSize sizeHint() const override;

  static constexpr double trackWidth = 26;  // the mini size
  static constexpr double trackHeight = 15;
  static constexpr double knobInset = 1.5;
  static constexpr double offOpacity = 0.35;  // of the secondary label colour
  static constexpr double disabledOpacity = 0.45;

 protected:
  // A switch whose track has this size.
  PanelSwitch(const QString& title, QSizeF track, QWidget* parent);

  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  QSizeF track_;
};

}  // namespace tarnivox
