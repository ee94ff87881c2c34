#pragma once
// One resolution of the full list: a small picture of its size drawn to the list's common scale,
// the size, a "родное" or "своё" tag, the checkmark of the current one, and the pin star. A
// click switches the display; the context menu pins or deletes.

#include <QAbstractButton>

#include "Shared/Animation/AnimatedValue.hpp"

#include "Features/SwitchMode/ResolutionChoice.hpp"

namespace tarnivox {

class PinButton;

class ResolutionRow : public QAbstractButton {
  Q_OBJECT

 public:
  // `widest`: the largest point width of the list, at least 1.
  ResolutionRow(ResolutionChoice choice, std::int64_t widest, QWidget* parent = nullptr);

  const ResolutionChoice& choice() const { return choice_; }
  PinButton* pin() const { return pin_; }
  // The tag after the size: "родное", "своё" or nothing.
  QString tag() const;
  // The size picture within its 30 × 20 frame.
  static QSizeF pictureSize(const ResolutionGroup& group, std::int64_t widest);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr double height = 28;
  static constexpr double padding = 8;
  static constexpr double spacing = 8;
  static constexpr double radius = 8;
  static constexpr double frameWidth = 30;
  static constexpr double frameHeight = 20;
  static constexpr double sizePoints = 12.5;
  static constexpr double tagPoints = 10;
  static constexpr double checkPoints = 10;
  static constexpr double pinInsetCurrent = 26;
  static constexpr double pinInset = 8;

  // The hover look's share, fading in and out.
  double hover() const { return hover_.value(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void placePin();

  ResolutionChoice choice_;
  std::int64_t widest_;
  AnimatedValue hover_{[this] { update(); }};  // 0 at rest, 1 under the pointer
  PinButton* pin_;
};

}  // namespace tarnivox
