#pragma once
// One scale tile: a miniature desktop of the resolution's point size in the panel's shape, the
// size under it and its tags ("HiDPI", "родное" or "своё"), with the pin star in the corner.

#include <QAbstractButton>

#include "Shared/Animation/AnimatedValue.hpp"

#include "Features/SwitchMode/ResolutionChoice.hpp"

namespace tarnivox {

class PinButton;

class ScaleTile : public QAbstractButton {
  Q_OBJECT

 public:
  // `aspect`: width over height of the picture.
  ScaleTile(ResolutionChoice choice, double aspect, QWidget* parent = nullptr);

  const ResolutionChoice& choice() const { return choice_; }
  PinButton* pin() const { return pin_; }
  // The tags under the size, in order.
  QStringList tags() const;
  QRectF pictureRect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

  static constexpr double spacing = 5;
  static constexpr double radius = 9;
  static constexpr double sizePoints = 12;
  static constexpr double tagPoints = 10;
  static constexpr double tagHeight = 12;
  static constexpr double tagSpacing = 4;
  static constexpr double pinInset = 4;
  static constexpr double preferredWidth = 120;

  // The hover look's share, fading in and out.
  double hover() const { return hover_.value(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  double textHeight() const;

  ResolutionChoice choice_;
  double aspect_;
  AnimatedValue hover_{[this] { update(); }};  // 0 at rest, 1 under the pointer
  PinButton* pin_;
};

}  // namespace tarnivox
