/*
 * Draws four independent pieces straight onto the caller's painter and keeps nothing between
 * calls. The two screens and the window each build a frame around the given centre, place their
 * parts from its edges, and work between save and restore, so that their clip, pen and brush don't
 * leak into the next piece. The pointer only stacks copies of one symbol.
 */
#include "Features/VirtualScreens/VirtualScreenArt.hpp"

#include <QPainter>
#include <QPainterPath>

#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox::VirtualScreenArt {

namespace {

constexpr double ghostLine = 1.5;
constexpr double ghostDash = 5;
constexpr double ghostGap = 4;
constexpr double ghostStripOpacity = 0.15;
constexpr double eyePoints = 10;
constexpr double eyeInset = 6;
constexpr double windowRadius = 5;
constexpr double buttonSize = 5;
constexpr double buttonGap = 3;
constexpr double buttonInset = 5;
constexpr double buttonOpacity = 0.8;
constexpr double shadowOpacity = 0.2;
constexpr double shadowRadius = 3;
constexpr double pointerPoints = 17;

QRectF around(QPointF centre, QSizeF size) {
  return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

}  // namespace

void paintRealScreen(QPainter& painter, QPointF centre) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = around(centre, screenSize);
  QPainterPath shape;
  shape.addRoundedRect(frame, screenRadius, screenRadius);
  // The menu bar is a plain rectangle, so this clip is what rounds its upper corners; intersecting
  // keeps a clip the caller has already set.
  painter.setClipPath(shape, Qt::IntersectClip);
  QLinearGradient fill(frame.topLeft(), frame.bottomRight());
  fill.setColorAt(0, Panel::withOpacity(Panel::accent(), 0.9));
  fill.setColorAt(1, Panel::withOpacity(Panel::purple(), 0.75));
  painter.fillPath(shape, fill);
  painter.fillRect(QRectF(frame.left(), frame.top(), frame.width(), menuBarHeight), QColor::fromRgbF(1, 1, 1, 0.55));
  painter.restore();
}

void paintGhostScreen(QPainter& painter, QPointF centre, QSizeF size, const QPalette& palette) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor secondary = Panel::secondary(palette);
  const QRectF frame = around(centre, size);
  QPainterPath shape;
  shape.addRoundedRect(frame, screenRadius, screenRadius);
  painter.setClipPath(shape, Qt::IntersectClip);
  painter.fillRect(QRectF(frame.left(), frame.top(), frame.width(), menuBarHeight),
                   Panel::withOpacity(secondary, ghostStripOpacity));
  // The border lies inside the edge: its centre line is half a line width in.
  QPen dashed(secondary, ghostLine, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
  dashed.setMiterLimit(10);
  // Qt counts dash lengths in pen widths, hence the division: 5 / 1.5 and 4 / 1.5 come out as
  // 5-point dashes and 4-point gaps.
  dashed.setDashPattern({ghostDash / ghostLine, ghostGap / ghostLine});
  painter.setPen(dashed);
  painter.setBrush(Qt::NoBrush);
  const double half = ghostLine / 2;
  // The radius shrinks with the inset, 8 to 7.25, so the stroke's outer edge follows the clip's
  // curve and isn't cut.
  painter.drawRoundedRect(frame.adjusted(half, half, -half, -half), screenRadius - half, screenRadius - half);
  Symbols::paint(painter, "eye.slash",
                 QPointF(frame.right() - eyeInset - eyePoints / 2, frame.bottom() - eyeInset - eyePoints / 2),
                 eyePoints, secondary, QFont::Medium);
  painter.restore();
}

void paintMiniWindow(QPainter& painter, QPointF centre) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = around(centre, windowSize);
  // The shadow: layers growing outwards, fainter each step, one point lower.
  painter.setPen(Qt::NoPen);
  for (int step = 1; step <= 3; ++step) {
    // Grows by 1, 2 and 3 points, half of it on each side. The layers share one opacity of about
    // 0.07; the fade comes from their overlap, with fewer of them reaching further out.
    const double grow = shadowRadius * step / 3;
    painter.setBrush(QColor::fromRgbF(0, 0, 0, shadowOpacity / 3));
    painter.drawRoundedRect(frame.translated(0, 1).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2),
                            windowRadius + grow / 2, windowRadius + grow / 2);
  }
  // The opaque body must follow the shadow, whose layers also fill the area under the window.
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(frame, windowRadius, windowRadius);
  painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.12), 0.5));
  painter.setBrush(Qt::NoBrush);
  // A quarter point is half the pen's width, which keeps the hairline inside the window's edge.
  painter.drawRoundedRect(frame.adjusted(0.25, 0.25, -0.25, -0.25), windowRadius - 0.25, windowRadius - 0.25);
  painter.setPen(Qt::NoPen);
  const QColor buttons[] = {Panel::red(), Panel::yellow(), Panel::green()};
  for (int i = 0; i < 3; ++i) {
    painter.setBrush(Panel::withOpacity(buttons[i], buttonOpacity));
    // The buttons start 5, 13 and 21 points from the window's left edge.
    painter.drawEllipse(QRectF(frame.left() + buttonInset + i * (buttonSize + buttonGap), frame.top() + buttonInset,
                               buttonSize, buttonSize));
  }
  painter.restore();
}

void paintPointer(QPainter& painter, QPointF centre) {
  // The outline: the symbol in white, half a point out in every direction, under the black one.
  for (const QPointF nudge : {QPointF(-0.5, 0), QPointF(0.5, 0), QPointF(0, -0.5), QPointF(0, 0.5)})
    Symbols::paint(painter, "cursorarrow", centre + nudge, pointerPoints, Qt::white);
  // Black has to come last, or the white copies would cover it.
  Symbols::paint(painter, "cursorarrow", centre, pointerPoints, Qt::black);
}

}  // namespace tarnivox::VirtualScreenArt
