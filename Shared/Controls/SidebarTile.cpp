/*
 * Paints a rounded tile with a vertical gradient and its symbol twice, the shadow first so that
 * the white copy covers it. The widget calls the same function at its own origin, so a tile drawn
 * by a row and one placed in a layout look alike.
 */
#include "Shared/Controls/SidebarTile.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox::SidebarTile {

void paint(QPainter& painter, QPointF topLeft, std::string_view symbol, const QColor& tint) {
  // Pairs with `restore` at the end, so the caller's painter does not keep the antialiasing set
  // here.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF tile(topLeft, QSizeF(size, size));
  QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
  fill.setColorAt(0, tint);
  fill.setColorAt(1, Panel::blend(tint, Qt::black, bottomDarkening));
  QPainterPath shape;
  shape.addRoundedRect(tile, cornerRadius, cornerRadius);
  painter.fillPath(shape, fill);
  // The symbol's shadow: black at 0.3, half a point down.
  Symbols::paint(painter, symbol, tile.center() + QPointF(0, 0.5), symbolPoints, Panel::withOpacity(Qt::black, 0.3),
                 QFont::Bold);
  Symbols::paint(painter, symbol, tile.center(), symbolPoints, Qt::white, QFont::Bold);
  painter.restore();
}

}  // namespace tarnivox::SidebarTile

namespace tarnivox {

SidebarTileView::SidebarTileView(std::string symbol, QColor tint, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), tint_(std::move(tint)) {
  // The tile is painted at a constant size from (0, 0), so the widget is held to exactly that
  // size.
  setFixedSize(sizeHint());
  setAccessibleName({});
}

void SidebarTileView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  SidebarTile::paint(painter, QPointF(0, 0), symbol_, tint_);
}

}  // namespace tarnivox
