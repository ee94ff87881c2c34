/*
 * Fits a label to its width and strokes a tile's edge. Drawing text first asks fittedFont for a
 * size, then measures with that same font to cut what still overflows. The border is worked out on
 * its own from the selection and hover values.
 */
#include "Features/SwitchMode/TilePainting.hpp"

#include <QPainter>

#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {
constexpr double minimumScale = 0.8;
constexpr double scaleStep = 0.05;
constexpr double hoverBorder = 0.3;
constexpr double restBorder = 0.1;
constexpr double hoverSeconds = 0.12;
}  // namespace

QFont fittedFont(double points, QFont::Weight weight, const QString& text, double width) {
  QFont font = Panel::systemFont(points, weight);
  // From 12 points this tries 11.4, 10.8, 10.2 and 9.6. The 1e-9 keeps rounding in the repeated
  // subtraction from dropping the 0.8 step.
  for (double scale = 1 - scaleStep; scale >= minimumScale - 1e-9 && QFontMetricsF(font).horizontalAdvance(text) > width;
       scale -= scaleStep)
    font = Panel::systemFont(points * scale, weight);
  return font;
}

void drawFittedText(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, double points,
                    QFont::Weight weight, const QString& text) {
  const QFont font = fittedFont(points, weight, text, rect.width());
  painter.setFont(font);
  painter.drawText(rect, alignment | Qt::TextSingleLine,
                   QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width()));
}

Motion tileHoverMotion() { return Motion::easeOut(hoverSeconds); }

void strokeTileBorder(QPainter& painter, const QRectF& rect, double radius, bool selected, double hover,
                      const QPalette& palette) {
  const double border = selected ? 2 : 1;
  painter.setPen(QPen(selected ? Panel::accent()
                               : Panel::withOpacity(Panel::primary(palette), restBorder + (hoverBorder - restBorder) * hover),
                      border));
  painter.setBrush(Qt::NoBrush);
  // A pen straddles its path, so a 2-wide border needs the rectangle and radius reduced by 1 to
  // stay inside.
  painter.drawRoundedRect(rect.adjusted(border / 2, border / 2, -border / 2, -border / 2), radius - border / 2,
                          radius - border / 2);
}

}  // namespace tarnivox
