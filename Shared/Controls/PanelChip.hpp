#pragma once
// A compact choice button: a capsule with a one-line label. `selected` marks the active
// choice of a row, `hot` the amber look of a chip that needs attention.

#include <optional>

#include <QColor>
#include <QStringList>

#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Controls/LiteralButton.hpp"

namespace tarnivox {

class PanelChip : public LiteralButton {
  Q_OBJECT

 public:
  enum class Kind { plain, selected, hot };

  explicit PanelChip(const QString& text, Kind kind = Kind::plain, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  void setKind(Kind kind);
  // A symbol of our table before the label (or alone, without a label); none by default.
  QString symbol() const { return symbol_; }
  void setSymbol(const QString& symbol);
  // The symbol's own colour; none (the default): the label's.
  std::optional<QColor> symbolColour() const { return symbolColour_; }
  void setSymbolColour(std::optional<QColor> colour);
  // Turns the symbol about its centre, in degrees clockwise; 0 by default.
  double symbolRotation() const { return symbolRotation_; }
  void setSymbolRotation(double degrees);
  // Small marks after the label, faded: a short tag ("HiDPI") and symbols of our table, in order.
  void setTrailing(const QString& tag, const QStringList& symbols);
  QString trailingTag() const { return tag_; }
  QStringList trailingSymbols() const { return trailingSymbols_; }
  // A chip's label shows whole: its least width is its whole width. A chip that carries a name of
  // any length (a display's, a group's) lets it end in "…" in a narrow place instead.
  bool shortensLabel() const { return shortensLabel_; }
  void setShortensLabel(bool shortens);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // Geometry and look, shared by paint and tests.
  static constexpr double minimumHeight = 24;
  static constexpr double horizontalPadding = 10;
  static constexpr double fontPoints = 11.5;
  static constexpr double hoverOpacity = 0.08;
  static constexpr double disabledOpacity = 0.45;
  static constexpr double pressedOpacity = 0.7;
  static constexpr double symbolSpacing = 5;
  static constexpr double trailingSpacing = 4;
  static constexpr double tagPoints = 9.5;
  static constexpr double trailingSymbolPoints = 8.5;
  static constexpr double trailingOpacity = 0.65;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  void setHovered(bool hovered);
  void paintBackground(QPainter& painter, Kind kind, const QRectF& capsule) const;
  QColor foreground(Kind kind) const;
  double opacity() const;

  double symbolWidth() const;
  double trailingWidth() const;

  Kind kind_;
  Kind previousKind_;
  QString symbol_;
  std::optional<QColor> symbolColour_;
  double symbolRotation_ = 0;
  QString tag_;
  QStringList trailingSymbols_;
  bool hovered_ = false;
  bool shortensLabel_ = false;
  AnimatedValue kindChange_;  // 0 shows previousKind_, 1 shows kind_
  AnimatedValue hover_;       // opacity share of the hover layer
};

}  // namespace tarnivox
