/*
 * Approximates a blurred shadow by stacking four translucent fills, the widest first.
 */
#include "Shared/Style/Shadow.hpp"

#include <QPainter>
#include <QPainterPathStroker>

#include "Shared/Style/Panel.hpp"

namespace tarnivox {

void paintShadow(QPainter& painter, const QPainterPath& path, const QColor& colour, double radius, QPointF offset) {
  if (colour.alphaF() <= 0) return;
  painter.save();
  painter.translate(offset);
  constexpr int layers = 4;
  for (int i = layers; i >= 1; --i) {
    QPainterPathStroker grow;
    // Half of a stroke lies outside the path, so a radius of 8 grows the fills by 4, 3, 2 and 1.
    grow.setWidth(radius * i / layers);
    grow.setJoinStyle(Qt::RoundJoin);
    painter.fillPath(grow.createStroke(path).united(path), Panel::withOpacity(colour, 1.0 / layers));
  }
  painter.restore();
}

}  // namespace tarnivox
