/*
 * Divides a rectangle into a layout's grid of equal cells and fills them with one colour. The
 * static cellRect() and paint() need no widget, so other drawings can share the geometry; the
 * widget adds a stored size, a colour choice and the disabled look.
 */
#include "Features/Studio/StudioLayoutGlyph.hpp"

#include <cmath>

#include <QPainter>

namespace tarnivox {

namespace {

constexpr double disabledOpacity = 0.45;

}  // namespace

StudioLayoutGlyph::StudioLayoutGlyph(StudioLayout layout, QSizeF size, double spacing, QWidget* parent)
    : QWidget(parent), layout_(layout), size_(size), spacing_(spacing) {
  // Clicks and hovers pass through to whatever control holds the glyph.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(sizeHint());
}

void StudioLayoutGlyph::setLayout(StudioLayout layout) {
  if (layout == layout_) return;
  layout_ = layout;
  update();
}

void StudioLayoutGlyph::setTint(std::optional<QColor> tint) {
  tint_ = tint;
  update();
}

QRectF StudioLayoutGlyph::cellRect(StudioLayout layout, int tile, const QRectF& area, double spacing) {
  const int columns = layout.columns();
  const int rows = layout.rows();
  const double w = (area.width() - (columns - 1) * spacing) / columns;
  const double h = (area.height() - (rows - 1) * spacing) / rows;
  return {area.left() + (w + spacing) * (tile % columns), area.top() + (h + spacing) * (tile / columns), w, h};
}

void StudioLayoutGlyph::paint(QPainter& painter, StudioLayout layout, const QRectF& area, double spacing,
                              const QColor& colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  for (int i = 0; i < layout.count(); ++i)
    painter.drawRoundedRect(cellRect(layout, i, area, spacing), cellRadius, cellRadius);
  painter.restore();
}

// Rounded up, so a fractional size is not cut off.
QSize StudioLayoutGlyph::sizeHint() const {
  return {int(std::ceil(size_.width())), int(std::ceil(size_.height()))};
}

void StudioLayoutGlyph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Inside a disabled chip the glyph fades with the chip.
  if (!isEnabled()) painter.setOpacity(disabledOpacity);
  const QRectF area(QPointF((width() - size_.width()) / 2, (height() - size_.height()) / 2), size_);
  paint(painter, layout_, area, spacing_, tint_.value_or(palette().color(foregroundRole())));
}

}  // namespace tarnivox
