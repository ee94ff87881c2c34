#pragma once
// What the resolution and notch tiles paint alike: a one-line label that shrinks before it is
// cut short, and the border drawn inside a tile's rounded picture.

#include <QFont>
#include <QRectF>
#include <QString>

#include "Shared/Animation/Motion.hpp"

class QPainter;
class QPalette;

namespace tarnivox {

// The system font at `points`, shrunk in steps down to 80 % until `text` fits `width`.
QFont fittedFont(double points, QFont::Weight weight, const QString& text, double width);
// Draws `text` in one line within `rect` in the fitted font, cut short if it still does not fit.
void drawFittedText(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, double points,
                    QFont::Weight weight, const QString& text);
// How rows and tiles fade their hover look in and out.
Motion tileHoverMotion();
// The accent 2 points wide when selected, else the primary colour 1 point wide, stronger by
// `hover` (0 at rest, 1 under the pointer); inside the rounded rectangle.
void strokeTileBorder(QPainter& painter, const QRectF& rect, double radius, bool selected, double hover,
                      const QPalette& palette);

}  // namespace tarnivox
