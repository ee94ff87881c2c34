#pragma once
// A soft shadow under a painted shape, as the maps draw under their screens and tiles.

#include <QColor>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace tarnivox {

// The path filled a few times, each grown towards `radius` and fainter, moved by `offset`. A
// clear colour draws nothing.
void paintShadow(QPainter& painter, const QPainterPath& path, const QColor& colour, double radius, QPointF offset);

}  // namespace tarnivox
