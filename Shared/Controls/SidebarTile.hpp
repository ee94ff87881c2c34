#pragma once
// The coloured square with a white symbol that marks sidebar rows, sections and feature tiles:
// 24 points, corner radius 7, the tint darkening towards the bottom.

#include <string_view>

#include <QColor>
#include <QPointF>

class QPainter;

namespace tarnivox::SidebarTile {

inline constexpr double size = 24;
inline constexpr double cornerRadius = 7;
inline constexpr double symbolPoints = 12;
inline constexpr double bottomDarkening = 0.18;  // how much black the gradient reaches at the bottom

// Draws the tile with its top-left corner at `topLeft`.
void paint(QPainter& painter, QPointF topLeft, std::string_view symbol, const QColor& tint);

}  // namespace tarnivox::SidebarTile

#include <string>

#include <QWidget>

namespace tarnivox {

// The tile as a widget of its own, 24 by 24 points, for layouts; hidden from assistive
// technologies (the text beside it says what it means).
class SidebarTileView : public QWidget {
 public:
  SidebarTileView(std::string symbol, QColor tint, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {int(SidebarTile::size), int(SidebarTile::size)}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string symbol_;
  QColor tint_;
};

}  // namespace tarnivox
