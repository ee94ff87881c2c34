/*
 * Draws a small screen whose tiles part as `split` goes from 0 to 1. At 0 the tiles have no gap
 * and square corners, and only the first has a bar, so they read as one window; at 1 each is a
 * window of its own. `tiles` works out the geometry, `paint` draws it with any painter, and the
 * widget adds a backdrop for its own repaints.
 */
#include "Features/Studio/SplitArt.hpp"

#include <algorithm>

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include "Features/Studio/StudioLayoutGlyph.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

constexpr double screenOpacity = 0.85;
constexpr double barOpacity = 0.55;
constexpr double bezelOpacity = 0.75;

}  // namespace

SplitArt::SplitArt(StudioLayout layout, double split, QWidget* parent)
    : QWidget(parent), layout_(layout), split_(std::clamp(split, 0.0, 1.0)) {
  setAccessibleName(QString());
  // A frame of its loop repaints it alone, over a picture of what lies behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SplitArt::setSplit(double split) {
  // Not clamped, unlike in the constructor, so that a value slightly past 1 can widen the gaps;
  // the places that need a limit clamp for themselves.
  split_ = split;
  update();
}

std::vector<SplitArt::Tile> SplitArt::tiles(StudioLayout layout, double split, const QRectF& screen) {
  std::vector<Tile> out;
  for (int i = 0; i < layout.count(); ++i)
    out.push_back({StudioLayoutGlyph::cellRect(layout, i, screen, gap * split), tileRadius * split,
                   i == 0 ? 1.0 : std::clamp(split, 0.0, 1.0)});
  return out;
}

void SplitArt::paint(QPainter& painter, StudioLayout layout, double split, const QRectF& bounds) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath frame;
  frame.addRoundedRect(bounds, bezelRadius, bezelRadius);
  painter.fillPath(frame, QColor(0, 0, 0, int(255 * bezelOpacity)));
  const QRectF screen = bounds.adjusted(bezel, bezel, -bezel, -bezel);
  QPainterPath inside;
  inside.addRoundedRect(screen, screenRadius, screenRadius);
  painter.setClipPath(inside, Qt::IntersectClip);
  for (const Tile& tile : tiles(layout, split, screen)) {
    // Clips intersect, so each tile's clip must be undone before the next; otherwise the second
    // tile would be cut to the first one's shape and vanish.
    painter.save();
    QPainterPath shape;
    // A spring may carry the flag a little past 1: the corners stay within what the tile allows.
    const double radius = std::clamp(tile.radius, 0.0, std::min(tile.rect.width(), tile.rect.height()) / 2);
    shape.addRoundedRect(tile.rect, radius, radius);
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.fillRect(tile.rect, Panel::withOpacity(Panel::accent(), screenOpacity));
    const QRectF bar(tile.rect.left(), tile.rect.top(), tile.rect.width(), barHeight);
    // At a split of 0.5 a later tile's bar gets an alpha of 70, from 255 × 0.55 × 0.5, and the
    // first tile's gets 140.
    painter.fillRect(bar, QColor(255, 255, 255, int(255 * barOpacity * tile.barOpacity)));
    painter.restore();
  }
  painter.restore();
}

void SplitArt::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const double ratio = paintRatio(painter, *this);
  const QPixmap& behind = backdrop_.picture(*this, ratio);
  paintInBands(painter, event->rect(), ratio, [&](QPainter& band) {
    // Fills the whole band first, since the bezel is translucent and its rounded corners leave
    // parts of the opaque widget unpainted.
    band.drawPixmap(0, 0, behind);
    paint(band, layout_, split_, QRectF(rect()));
  });
}

void SplitArt::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Only the backdrop is kept between paints; the tiles take their colours anew each time and need
  // no reset.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) backdrop_.reset();
}

}  // namespace tarnivox
