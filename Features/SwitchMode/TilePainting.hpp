#pragma once
// What the resolution and notch tiles paint alike: a one-line label that shrinks before it is
// cut short, and the border drawn inside a tile's rounded picture.

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QPalette;

namespace tarnivox {

// The system font at `points`, shrunk in steps down to 80 % until `text` fits `width`.
QFont fittedFont(double points, QFont::Weight weight, const QString& text, double width);
// Draws `text` in one line within `rect` in the fitted font, cut short if it still does not fit.
void drawFittedText(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, double points,
                    QFont::Weight weight, const QString& text);
// The accent 2 points wide when selected, else the primary colour 1 point wide, stronger while
// hovered; inside the rounded rectangle.
void strokeTileBorder(QPainter& painter, const QRectF& rect, double radius, bool selected, bool hovered,
                      const QPalette& palette);

}  // namespace tarnivox
