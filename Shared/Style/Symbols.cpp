#include "Shared/Style/Symbols.hpp"

#include <QPixmap>

#include "Shared/Style/Panel.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QPolygonF>

namespace tarnivox::Symbols {

namespace {

// A glyph draws in a box from -0.5 to 0.5 on both axes (1 = the font size), with the pen and
// brush already set to the colour; `stroke` is the line width for the weight, in box units.
using Glyph = std::function<void(QPainter&, double stroke)>;

// Pens take the glyph's colour from the brush, which paint() sets.
QPen strokePen(QPainter& p, double stroke) { return QPen(p.brush().color(), stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

void strokePolyline(QPainter& p, double stroke, std::initializer_list<QPointF> points) {
  p.setPen(strokePen(p, stroke));
  p.drawPolyline(std::data(points), int(points.size()));
}

void sunRays(QPainter& p, double stroke) {
  for (int ray = 0; ray < 8; ++ray) {
    const double angle = ray * std::numbers::pi / 4;
    const QPointF direction(std::cos(angle), std::sin(angle));
    strokePolyline(p, stroke, {direction * 0.33, direction * 0.47});
  }
}

void sunFilled(QPainter& p, double stroke) {
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(0, 0), 0.21, 0.21);
  sunRays(p, stroke);
}

// The dim sun: a smaller disc with short rays.
void sunMinFilled(QPainter& p, double stroke) {
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(0, 0), 0.18, 0.18);
  for (int ray = 0; ray < 8; ++ray) {
    const double angle = ray * std::numbers::pi / 4;
    const QPointF direction(std::cos(angle), std::sin(angle));
    strokePolyline(p, stroke, {direction * 0.32, direction * 0.38});
  }
}

void arrowCounterclockwise(QPainter& p, double stroke) {
  // An open ring from the top, clockwise round to the upper left, with the arrow head at the
  // top pointing back against the turn.
  p.setPen(strokePen(p, stroke));
  const QRectF ring(-0.36, -0.34, 0.72, 0.72);
  p.drawArc(ring, 90 * 16, -300 * 16);
  const QPointF top(0, -0.34);
  strokePolyline(p, stroke, {top + QPointF(0.13, -0.13), top, top + QPointF(0.13, 0.13)});
}

// Outlines: the pen in the glyph's colour and no fill. Call before anything changes the brush.
void outline(QPainter& p, double stroke) {
  p.setPen(strokePen(p, stroke));
  p.setBrush(Qt::NoBrush);
}

// The speaker of the volume symbols: a small box and its cone, filled, left of centre.
void speakerBody(QPainter& p) {
  p.setPen(Qt::NoPen);
  const QPointF cone[] = {{-0.44, -0.12}, {-0.3, -0.12}, {-0.08, -0.32}, {-0.08, 0.32}, {-0.3, 0.12}, {-0.44, 0.12}};
  p.drawPolygon(cone, 6);
}

void speakerWaves(QPainter& p, double stroke) {
  speakerBody(p);
  outline(p, stroke);
  p.drawArc(QRectF(-0.2, -0.18, 0.36, 0.36), -50 * 16, 100 * 16);
  p.drawArc(QRectF(-0.3, -0.34, 0.68, 0.68), -50 * 16, 100 * 16);
}

void speakerOneWave(QPainter& p, double stroke) {
  speakerBody(p);
  outline(p, stroke);
  p.drawArc(QRectF(-0.2, -0.18, 0.36, 0.36), -50 * 16, 100 * 16);
}

void speakerThreeWaves(QPainter& p, double stroke) {
  speakerWaves(p, stroke);
  p.drawArc(QRectF(-0.4, -0.5, 1.0, 1.0), -50 * 16, 100 * 16);
}

void speakerSlash(QPainter& p, double stroke) {
  speakerBody(p);
  strokePolyline(p, stroke, {{-0.44, -0.42}, {0.42, 0.42}});
}

// A ring with one half filled: the half from `from` degrees (counter-clockwise from three
// o'clock) through 180 degrees.
void circleHalfFilled(QPainter& p, double stroke, int from) {
  const QRectF circle(-0.4, -0.4, 0.8, 0.8);
  p.setPen(Qt::NoPen);
  p.drawPie(circle, from * 16, 180 * 16);
  outline(p, stroke);
  p.drawEllipse(circle);
}

// Three lenses of a filter set: rings overlapping round the centre, one up, two below.
void cameraFilters(QPainter& p, double stroke) {
  outline(p, stroke);
  constexpr double radius = 0.21;
  constexpr double reach = 0.17;  // from the centre of the symbol to each ring's centre
  for (int ring = 0; ring < 3; ++ring) {
    const double angle = -std::numbers::pi / 2 + ring * 2 * std::numbers::pi / 3;
    p.drawEllipse(QPointF(reach * std::cos(angle), reach * std::sin(angle) + 0.03), radius, radius);
  }
}

// A plug seen from the side: two pins, the body and the cable leaving downwards.
void cableConnector(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.11, -0.22}, {-0.11, -0.42}});
  strokePolyline(p, stroke, {{0.11, -0.22}, {0.11, -0.42}});
  strokePolyline(p, stroke, {{0, 0.12}, {0, 0.44}});
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.24, -0.22, 0.48, 0.34), 0.06, 0.06);
}

// A painter's palette: a rounded blob with a thumb hole and three paint dots cut out of it.
void paintpaletteFilled(QPainter& p, double) {
  QPainterPath palette;
  palette.addEllipse(QRectF(-0.46, -0.38, 0.92, 0.76));
  QPainterPath holes;
  holes.addEllipse(QPointF(0.14, 0.16), 0.09, 0.09);
  holes.addEllipse(QPointF(-0.22, -0.04), 0.07, 0.07);
  holes.addEllipse(QPointF(-0.06, -0.2), 0.07, 0.07);
  holes.addEllipse(QPointF(0.16, -0.14), 0.07, 0.07);
  p.setPen(Qt::NoPen);
  p.drawPath(palette.subtracted(holes));
}

void powerSymbol(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{0, -0.44}, {0, 0.02}});
  p.drawArc(QRectF(-0.36, -0.32, 0.72, 0.72), 120 * 16, -300 * 16);
}

void exclamationTriangle(QPainter& p, double stroke) {
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(0, 0.24), stroke * 0.7, stroke * 0.7);
  strokePolyline(p, stroke, {{0, -0.12}, {0, 0.1}});
  outline(p, stroke);
  const QPointF triangle[] = {{0, -0.42}, {0.46, 0.38}, {-0.46, 0.38}};
  p.drawPolygon(triangle, 3);
}

// A filled triangle with the mark cut out of it.
void exclamationTriangleFilled(QPainter& p, double stroke) {
  p.setPen(Qt::NoPen);
  QPainterPath triangle;
  triangle.moveTo(0, -0.42);
  triangle.lineTo(0.46, 0.38);
  triangle.lineTo(-0.46, 0.38);
  triangle.closeSubpath();
  QPainterPathStroker outer;
  outer.setWidth(stroke);
  outer.setJoinStyle(Qt::RoundJoin);
  QPainterPath filled = triangle.united(outer.createStroke(triangle));
  QPainterPath mark;
  mark.addRoundedRect(QRectF(-stroke / 2, -0.14, stroke, 0.28), stroke / 2, stroke / 2);
  mark.addEllipse(QPointF(0, 0.25), stroke * 0.65, stroke * 0.65);
  p.drawPath(filled.subtracted(mark));
}

void sunOutline(QPainter& p, double stroke) {
  sunRays(p, stroke);
  p.setPen(strokePen(p, stroke));
  p.setBrush(Qt::NoBrush);  // last: the pens take the colour from the brush
  p.drawEllipse(QPointF(0, 0), 0.19, 0.19);
}

void link(QPainter& p, double stroke) {
  // Two chain links, crossing on the diagonal from lower left to upper right.
  p.setPen(strokePen(p, stroke));
  p.setBrush(Qt::NoBrush);
  p.rotate(-45);
  p.drawRoundedRect(QRectF(-0.46, -0.14, 0.52, 0.28), 0.14, 0.14);
  p.drawRoundedRect(QRectF(-0.06, -0.14, 0.52, 0.28), 0.14, 0.14);
}

void display(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{0, 0.2}, {0, 0.34}});
  strokePolyline(p, stroke, {{-0.18, 0.36}, {0.18, 0.36}});
  p.setBrush(Qt::NoBrush);  // last: the pens above take the colour from the brush
  p.drawRoundedRect(QRectF(-0.44, -0.36, 0.88, 0.56), 0.06, 0.06);
}

void laptop(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.48, 0.3}, {0.48, 0.3}});
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(-0.34, -0.32, 0.68, 0.48), 0.05, 0.05);
}

void arrowRight(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.38, 0}, {0.36, 0}});
  strokePolyline(p, stroke, {{0.08, -0.28}, {0.36, 0}, {0.08, 0.28}});
}

void playRectangle(QPainter& p, double stroke) {
  QPainterPath play;
  play.moveTo(-0.1, -0.14);
  play.lineTo(0.16, 0);
  play.lineTo(-0.1, 0.14);
  play.closeSubpath();
  p.setPen(Qt::NoPen);
  p.drawPath(play);
  p.setPen(strokePen(p, stroke));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(-0.44, -0.32, 0.88, 0.64), 0.1, 0.1);
}

void arrowsInACircle(QPainter& p, double stroke) {
  // Two arcs chasing each other round a circle, each ending in an arrow head.
  const QPointF left(-0.36 * std::cos(std::numbers::pi / 9), -0.36 * std::sin(std::numbers::pi / 9));
  const QPointF right = -left;
  strokePolyline(p, stroke, {left + QPointF(-0.13, -0.1), left, left + QPointF(0.1, -0.12)});
  strokePolyline(p, stroke, {right + QPointF(0.13, 0.1), right, right + QPointF(-0.1, 0.12)});
  p.setBrush(Qt::NoBrush);
  const QRectF ring(-0.36, -0.36, 0.72, 0.72);
  p.drawArc(ring, 20 * 16, 140 * 16);
  p.drawArc(ring, 200 * 16, 140 * 16);
}

// A television: its frame, the screen filled inside it with a gap, and the stand under it.
void tvInsetFilled(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.2, 0.38}, {0.2, 0.38}});
  p.setPen(Qt::NoPen);
  const double inset = stroke / 2 + 0.06;
  const QRectF frame(-0.46, -0.36, 0.92, 0.62);
  p.drawRoundedRect(frame.adjusted(inset, inset, -inset, -inset), 0.03, 0.03);
  outline(p, stroke);
  p.drawRoundedRect(frame, 0.08, 0.08);
}

// A crescent: a full disc with a second disc, offset up and right, cut away.
void moonFilled(QPainter& p, double) {
  p.setPen(Qt::NoPen);
  QPainterPath disc;
  disc.addEllipse(QPointF(0, 0.02), 0.38, 0.38);
  QPainterPath bite;
  bite.addEllipse(QPointF(0.2, -0.16), 0.3, 0.3);
  p.drawPath(disc.subtracted(bite));
}

// A horizontal band of light split into a spectrum: rays of falling length below a bar.
void lightspectrumHorizontal(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.42, -0.24}, {0.42, -0.24}});
  const double lengths[] = {0.2, 0.34, 0.46, 0.34, 0.2};
  for (int ray = 0; ray < 5; ++ray) {
    const double x = -0.32 + ray * 0.16;
    strokePolyline(p, stroke, {{x, -0.08}, {x, -0.08 + lengths[ray]}});
  }
}

// A dial open at the top, where a mark runs in from the gap, and one hand from the centre
// towards the upper left.
void timer(QPainter& p, double stroke) {
  const QPointF centre(0, 0.04);
  constexpr double radius = 0.4;
  strokePolyline(p, stroke, {centre + QPointF(0, -radius), centre + QPointF(0, -radius + 0.16)});
  strokePolyline(p, stroke, {centre, centre + QPointF(-0.15, -0.15)});
  p.setPen(Qt::NoPen);
  p.drawEllipse(centre, stroke * 0.9, stroke * 0.9);
  outline(p, stroke);
  p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 104 * 16, 332 * 16);
}

// A clock face inside an open ring that turns back counterclockwise, its arrow head at the top left.
void clockArrowCirclepath(QPainter& p, double stroke) {
  const QPointF start(-0.32, -0.27);
  strokePolyline(p, stroke, {start + QPointF(-0.02, -0.17), start, start + QPointF(0.17, 0.0)});
  strokePolyline(p, stroke, {QPointF(0, -0.2), QPointF(0, 0), QPointF(0.14, 0.1)});
  outline(p, stroke);
  p.drawArc(QRectF(-0.42, -0.42, 0.84, 0.84), 140 * 16, -320 * 16);
}

// Two screens, the back one peeking out above and to the right of the front one.
void rectangleOnRectangle(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.44, -0.14, 0.68, 0.5), 0.07, 0.07);
  p.setBrush(ink);
  strokePolyline(p, stroke, {{-0.24, -0.14}, {-0.24, -0.34}, {0.44, -0.34}, {0.44, 0.16}, {0.24, 0.16}});
}

void rectangleOnRectangleSlash(QPainter& p, double stroke) {
  rectangleOnRectangle(p, stroke);
  strokePolyline(p, stroke, {{-0.44, -0.44}, {0.44, 0.44}});
}

void rectangleFilledOnRectangleFilled(QPainter& p, double stroke) {
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(-0.44, -0.14, 0.68, 0.5), 0.07, 0.07);
  strokePolyline(p, stroke, {{-0.24, -0.22}, {-0.24, -0.34}, {0.44, -0.34}, {0.44, 0.16}, {0.32, 0.16}});
}

// Two arrows on one line, pointing apart.
void arrowLeftArrowRight(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.4, -0.14}, {0.4, -0.14}});
  strokePolyline(p, stroke, {{0.2, -0.32}, {0.4, -0.14}, {0.2, 0.04}});
  strokePolyline(p, stroke, {{-0.4, 0.18}, {0.4, 0.18}});
  strokePolyline(p, stroke, {{-0.2, 0.0}, {-0.4, 0.18}, {-0.2, 0.36}});
}

void arrowDownRight(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.32, -0.32}, {0.3, 0.3}});
  strokePolyline(p, stroke, {{0.3, -0.04}, {0.3, 0.3}, {-0.04, 0.3}});
}

void arrowsOutward(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.42, -0.42}, {-0.08, -0.08}});
  strokePolyline(p, stroke, {{-0.42, -0.2}, {-0.42, -0.42}, {-0.2, -0.42}});
  strokePolyline(p, stroke, {{0.42, 0.42}, {0.08, 0.08}});
  strokePolyline(p, stroke, {{0.42, 0.2}, {0.42, 0.42}, {0.2, 0.42}});
}

void infoCircle(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  p.drawEllipse(QPointF(0, 0), 0.42, 0.42);
  p.setBrush(ink);
  strokePolyline(p, stroke, {{0, -0.04}, {0, 0.22}});
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawEllipse(QPointF(0, -0.18), stroke * 0.7, stroke * 0.7);
}

void plus(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.36, 0}, {0.36, 0}});
  strokePolyline(p, stroke, {{0, -0.36}, {0, 0.36}});
}

void minus(QPainter& p, double stroke) { strokePolyline(p, stroke, {{-0.36, 0}, {0.36, 0}}); }

// A ring with a plus inside.
void plusCircle(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  p.drawEllipse(QPointF(0, 0), 0.42, 0.42);
  p.setBrush(ink);
  strokePolyline(p, stroke, {{-0.2, 0}, {0.2, 0}});
  strokePolyline(p, stroke, {{0, -0.2}, {0, 0.2}});
}

// A bin: the lid with its handle, and the body narrowing downwards with two ribs.
void trash(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.38, -0.26}, {0.38, -0.26}});
  strokePolyline(p, stroke, {{-0.12, -0.26}, {-0.12, -0.4}, {0.12, -0.4}, {0.12, -0.26}});
  strokePolyline(p, stroke, {{-0.3, -0.26}, {-0.24, 0.42}, {0.24, 0.42}, {0.3, -0.26}});
  strokePolyline(p, stroke, {{-0.08, -0.1}, {-0.07, 0.26}});
  strokePolyline(p, stroke, {{0.08, -0.1}, {0.07, 0.26}});
}

void eyeSlash(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  QPainterPath eye;
  eye.moveTo(-0.44, 0);
  eye.quadTo(0, -0.42, 0.44, 0);
  eye.quadTo(0, 0.42, -0.44, 0);
  p.drawPath(eye);
  p.drawEllipse(QPointF(0, 0), 0.12, 0.12);
  p.setBrush(ink);
  strokePolyline(p, stroke, {{-0.36, -0.36}, {0.36, 0.36}});
}

// The pointer: a filled arrow leaning left, with its tail.
void cursorArrow(QPainter& p, double) {
  QPainterPath arrow;
  arrow.moveTo(-0.26, -0.44);
  arrow.lineTo(-0.26, 0.26);
  arrow.lineTo(-0.1, 0.1);
  arrow.lineTo(0.02, 0.4);
  arrow.lineTo(0.14, 0.35);
  arrow.lineTo(0.02, 0.06);
  arrow.lineTo(0.24, 0.06);
  arrow.closeSubpath();
  p.setPen(Qt::NoPen);
  p.drawPath(arrow);
}

void recordCircle(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  p.drawEllipse(QPointF(0, 0), 0.42, 0.42);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawEllipse(QPointF(0, 0), 0.2, 0.2);
}

// A question mark: the hook and its dot.
void questionMark(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  QPainterPath hook;
  hook.moveTo(-0.2, -0.18);
  hook.cubicTo(-0.2, -0.42, 0.24, -0.46, 0.24, -0.2);
  hook.cubicTo(0.24, -0.02, 0, -0.02, 0, 0.14);
  p.drawPath(hook);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawEllipse(QPointF(0, 0.34), stroke * 0.75, stroke * 0.75);
}

// A keyboard: a wide rounded body with three rows of keys and the space bar.
void keyboard(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.46, -0.28, 0.92, 0.56), 0.08, 0.08);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  const double key = 0.09;
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 6; ++column)
      p.drawRect(QRectF(-0.34 + column * 0.13, -0.17 + row * 0.13, key, key));
  p.drawRect(QRectF(-0.2, 0.1, 0.4, key));
}

// A filled disc with the check mark cut out of it.
void checkmarkCircleFilled(QPainter& p, double stroke) {
  QPainterPath disc;
  disc.addEllipse(QPointF(0, 0), 0.44, 0.44);
  QPainterPathStroker stroker;
  stroker.setWidth(stroke * 1.2);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  QPainterPath tick;
  tick.moveTo(-0.2, 0.02);
  tick.lineTo(-0.06, 0.17);
  tick.lineTo(0.21, -0.15);
  p.setPen(Qt::NoPen);
  p.drawPath(disc.subtracted(stroker.createStroke(tick)));
}

// A plug: the body with its two prongs and the cable.
void powerplug(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.24, -0.16, 0.48, 0.3), 0.08, 0.08);
  p.setBrush(ink);
  strokePolyline(p, stroke, {{-0.1, -0.16}, {-0.1, -0.38}});
  strokePolyline(p, stroke, {{0.1, -0.16}, {0.1, -0.38}});
  strokePolyline(p, stroke, {{0, 0.14}, {0, 0.42}});
}

// Three rectangles grouped: one wide above, two side by side below.
void rectangleThreeGroup(QPainter& p, double stroke) {
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.42, -0.36, 0.84, 0.3), 0.06, 0.06);
  p.drawRoundedRect(QRectF(-0.42, 0.04, 0.38, 0.32), 0.06, 0.06);
  p.drawRoundedRect(QRectF(0.04, 0.04, 0.38, 0.32), 0.06, 0.06);
}

QPainterPath boltShape() {
  QPainterPath bolt;
  bolt.moveTo(0.08, -0.46);
  bolt.lineTo(-0.26, 0.06);
  bolt.lineTo(-0.02, 0.06);
  bolt.lineTo(-0.1, 0.46);
  bolt.lineTo(0.26, -0.08);
  bolt.lineTo(0.02, -0.08);
  bolt.closeSubpath();
  return bolt;
}

void boltOutline(QPainter& p, double stroke) {
  outline(p, stroke);
  p.drawPath(boltShape());
}

// The letter i: its stem and dot.
void infoLetter(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  strokePolyline(p, stroke, {{0, -0.08}, {0, 0.38}});
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawEllipse(QPointF(0, -0.32), stroke * 0.9, stroke * 0.9);
}

// A laptop crossed out.
void laptopSlash(QPainter& p, double stroke) {
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.32, -0.3, 0.64, 0.42), 0.05, 0.05);
  strokePolyline(p, stroke, {{-0.44, 0.24}, {0.44, 0.24}});
  strokePolyline(p, stroke, {{-0.42, -0.42}, {0.42, 0.42}});
}

// A leaf with its middle vein.
void leafFilled(QPainter& p, double stroke) {
  QPainterPath leaf;
  leaf.moveTo(-0.36, 0.36);
  leaf.cubicTo(-0.4, -0.2, 0.0, -0.42, 0.42, -0.42);
  leaf.cubicTo(0.42, 0.0, 0.2, 0.4, -0.36, 0.36);
  QPainterPathStroker vein;
  vein.setWidth(stroke * 0.8);
  vein.setCapStyle(Qt::RoundCap);
  QPainterPath line;
  line.moveTo(-0.3, 0.3);
  line.lineTo(0.2, -0.2);
  p.setPen(Qt::NoPen);
  p.drawPath(leaf.subtracted(vein.createStroke(line)));
}

// An octagon with an exclamation mark cut out of it.
void exclamationOctagonFilled(QPainter& p, double stroke) {
  QPolygonF octagon;
  for (int i = 0; i < 8; ++i) {
    const double angle = (22.5 + 45 * i) * std::numbers::pi / 180;
    octagon << QPointF(0.46 * std::cos(angle), 0.46 * std::sin(angle));
  }
  QPainterPath shape;
  shape.addPolygon(octagon);
  shape.closeSubpath();
  QPainterPath mark;
  mark.addRoundedRect(QRectF(-stroke * 0.6, -0.26, stroke * 1.2, 0.32), stroke * 0.6, stroke * 0.6);
  mark.addEllipse(QPointF(0, 0.2), stroke * 0.7, stroke * 0.7);
  p.setPen(Qt::NoPen);
  p.drawPath(shape.subtracted(mark));
}

void circleOutline(QPainter& p, double stroke) {
  outline(p, stroke);
  p.drawEllipse(QPointF(0, 0), 0.42, 0.42);
}

// A window with its title bar in front of a screen.
void macwindowOnRectangle(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.44, -0.36, 0.7, 0.5), 0.06, 0.06);
  p.setBrush(ink);
  strokePolyline(p, stroke, {{-0.44, -0.2}, {0.26, -0.2}});
  p.drawRoundedRect(QRectF(-0.18, -0.06, 0.62, 0.44), 0.06, 0.06);
}

// A frame with two corner marks pointing outwards.
void aspectRatio(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.44, -0.3, 0.88, 0.6), 0.08, 0.08);
  p.setBrush(ink);
  strokePolyline(p, stroke, {{-0.28, -0.02}, {-0.28, -0.16}, {-0.12, -0.16}});
  strokePolyline(p, stroke, {{0.28, 0.02}, {0.28, 0.16}, {0.12, 0.16}});
}

// The filled frame with the two corner marks cut out of it.
void aspectRatioFilled(QPainter& p, double stroke) {
  QPainterPath frame;
  frame.addRoundedRect(QRectF(-0.44, -0.3, 0.88, 0.6), 0.08, 0.08);
  QPainterPathStroker marks;
  marks.setWidth(stroke);
  marks.setCapStyle(Qt::RoundCap);
  QPainterPath corners;
  corners.moveTo(-0.28, -0.02);
  corners.lineTo(-0.28, -0.16);
  corners.lineTo(-0.12, -0.16);
  corners.moveTo(0.28, 0.02);
  corners.lineTo(0.28, 0.16);
  corners.lineTo(0.12, 0.16);
  p.setPen(Qt::NoPen);
  p.drawPath(frame.subtracted(marks.createStroke(corners)));
}

// A dot with two waves on each side.
void dotRadiowaves(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  for (const double radius : {0.22, 0.4}) {
    const QRectF ring(-radius, -radius, 2 * radius, 2 * radius);
    p.drawArc(ring, -40 * 16, 80 * 16);
    p.drawArc(ring, 140 * 16, 80 * 16);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawEllipse(QPointF(0, 0), 0.08, 0.08);
}

// Picture in picture: a screen with a small filled one in its lower right corner.
void pictureInPicture(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.44, -0.32, 0.88, 0.64), 0.08, 0.08);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawRoundedRect(QRectF(0.0, 0.0, 0.32, 0.2), 0.04, 0.04);
}

// Picture in picture, entering: the screen with an arrow from its centre into the small one.
void pictureInPictureEnter(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  pictureInPicture(p, stroke);
  p.setBrush(ink);
  strokePolyline(p, stroke, {{-0.22, -0.16}, {-0.04, 0.0}});
  strokePolyline(p, stroke, {{-0.16, 0.0}, {-0.04, 0.0}, {-0.04, -0.12}});
}

// Picture in picture, leaving: the arrow points from the small picture back out.
void pictureInPictureExit(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  pictureInPicture(p, stroke);
  p.setBrush(ink);
  strokePolyline(p, stroke, {{-0.04, 0.0}, {-0.22, -0.16}});
  strokePolyline(p, stroke, {{-0.22, -0.04}, {-0.22, -0.16}, {-0.1, -0.16}});
}

// A window: a rounded frame with its title bar.
void macwindow(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.44, -0.34, 0.88, 0.68), 0.08, 0.08);
  p.setBrush(ink);
  strokePolyline(p, stroke, {{-0.44, -0.16}, {0.44, -0.16}});
}

void xmarkCircle(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  p.drawEllipse(QPointF(0, 0), 0.42, 0.42);
  p.setBrush(ink);
  strokePolyline(p, stroke, {{-0.15, -0.15}, {0.15, 0.15}});
  strokePolyline(p, stroke, {{-0.15, 0.15}, {0.15, -0.15}});
}

// A plane seen in perspective: a trapezium narrowing towards the top.
void perspective(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  p.drawPolygon(QPolygonF({{-0.2, -0.34}, {0.2, -0.34}, {0.44, 0.34}, {-0.44, 0.34}}));
  p.setBrush(ink);
  strokePolyline(p, stroke, {{0, -0.34}, {0, 0.34}});
}

// A solid cube: its three visible faces.
void cubeFilled(QPainter& p, double) {
  const QColor ink = p.brush().color();
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPolygon(QPolygonF({{0, -0.44}, {0.4, -0.22}, {0, 0.0}, {-0.4, -0.22}}));
  p.setBrush(Panel::withOpacity(ink, 0.75));
  p.drawPolygon(QPolygonF({{-0.4, -0.16}, {-0.03, 0.05}, {-0.03, 0.46}, {-0.4, 0.25}}));
  p.setBrush(Panel::withOpacity(ink, 0.55));
  p.drawPolygon(QPolygonF({{0.4, -0.16}, {0.03, 0.05}, {0.03, 0.46}, {0.4, 0.25}}));
}

// A light bulb with its screw base.
void lightbulb(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  QPainterPath bulb;
  bulb.moveTo(-0.12, 0.16);
  bulb.cubicTo(-0.12, 0.02, -0.3, -0.04, -0.3, -0.2);
  bulb.arcTo(QRectF(-0.3, -0.5, 0.6, 0.6), 180, -180);
  bulb.cubicTo(0.3, -0.04, 0.12, 0.02, 0.12, 0.16);
  bulb.closeSubpath();
  p.drawPath(bulb);
  p.setBrush(ink);
  strokePolyline(p, stroke, {{-0.12, 0.28}, {0.12, 0.28}});
  strokePolyline(p, stroke, {{-0.08, 0.4}, {0.08, 0.4}});
}

// A five-pointed star, filled or outlined.
QPolygonF starShape() {
  QPolygonF star;
  for (int point = 0; point < 10; ++point) {
    const double angle = -std::numbers::pi / 2 + point * std::numbers::pi / 5;
    const double radius = point % 2 == 0 ? 0.46 : 0.19;
    star << QPointF(radius * std::cos(angle), radius * std::sin(angle) + 0.03);
  }
  return star;
}

void starFilled(QPainter& p, double) {
  p.setPen(Qt::NoPen);
  p.drawPolygon(starShape());
}

void starOutline(QPainter& p, double stroke) {
  outline(p, stroke);
  p.drawPolygon(starShape());
}

void starSlash(QPainter& p, double stroke) {
  starOutline(p, stroke);
  strokePolyline(p, stroke, {{-0.42, -0.42}, {0.42, 0.42}});
}

void checkmark(QPainter& p, double stroke) { strokePolyline(p, stroke, {{-0.32, 0.02}, {-0.1, 0.26}, {0.34, -0.26}}); }

// Nine small squares.
void squareGrid(QPainter& p, double) {
  p.setPen(Qt::NoPen);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) p.drawRect(QRectF(-0.42 + column * 0.3, -0.42 + row * 0.3, 0.24, 0.24));
}

// Three squares seen at a slant, stacked: the top one whole, the two below showing their edges.
void squareStack(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  const QPointF top[] = {{0, -0.42}, {0.44, -0.2}, {0, 0.02}, {-0.44, -0.2}};
  p.drawPolygon(top, 4);
  p.setBrush(ink);
  strokePolyline(p, stroke, {{-0.44, 0.0}, {0, 0.22}, {0.44, 0.0}});
  strokePolyline(p, stroke, {{-0.44, 0.2}, {0, 0.42}, {0.44, 0.2}});
}

// A four-pointed sparkle centred on `centre`, `size` across.
void sparkle(QPainter& p, QPointF centre, double size) {
  const double r = size / 2, w = size / 7;
  const QPointF points[] = {centre + QPointF(0, -r), centre + QPointF(w, -w), centre + QPointF(r, 0),
                            centre + QPointF(w, w),  centre + QPointF(0, r),  centre + QPointF(-w, w),
                            centre + QPointF(-r, 0), centre + QPointF(-w, -w)};
  p.setPen(Qt::NoPen);
  p.drawPolygon(points, 8);
}

void sparkleMagnifyingGlass(QPainter& p, double stroke) {
  outline(p, stroke);
  p.drawEllipse(QPointF(-0.08, -0.08), 0.3, 0.3);
  strokePolyline(p, stroke, {{0.14, 0.14}, {0.42, 0.42}});
  sparkle(p, QPointF(-0.08, -0.08), 0.3);
}

// A large and a small letter "A".
void textSizeLarger(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.46, 0.34}, {-0.3, -0.06}, {-0.14, 0.34}});
  strokePolyline(p, stroke, {{-0.4, 0.2}, {-0.2, 0.2}});
  strokePolyline(p, stroke, {{-0.06, 0.34}, {0.2, -0.36}, {0.46, 0.34}});
  strokePolyline(p, stroke, {{0.04, 0.1}, {0.36, 0.1}});
}

void rectangleExpandDiagonal(QPainter& p, double stroke) {
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.44, -0.36, 0.88, 0.72), 0.1, 0.1);
  strokePolyline(p, stroke, {{-0.22, 0.16}, {0.22, -0.16}});
  strokePolyline(p, stroke, {{0.06, -0.16}, {0.22, -0.16}, {0.22, -0.02}});
  strokePolyline(p, stroke, {{-0.22, 0.02}, {-0.22, 0.16}, {-0.06, 0.16}});
}

// A seal with a wavy rim and a check mark inside.
void checkmarkSeal(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  QPolygonF rim;
  for (int step = 0; step < 48; ++step) {
    const double angle = step * 2 * std::numbers::pi / 48;
    const double radius = 0.42 + 0.04 * std::cos(angle * 12);
    rim << QPointF(radius * std::cos(angle), radius * std::sin(angle));
  }
  p.drawPolygon(rim);
  p.setBrush(ink);
  strokePolyline(p, stroke, {{-0.18, 0.0}, {-0.05, 0.14}, {0.19, -0.13}});
}

// A screen frame with its picture filled inside.
void rectangleInsetFilled(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.44, -0.34, 0.88, 0.68), 0.1, 0.1);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawRoundedRect(QRectF(-0.3, -0.2, 0.6, 0.4), 0.04, 0.04);
}

// A clockwise arrow round to the right over a square.
void rotateRight(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  p.setPen(strokePen(p, stroke));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(-0.42, -0.06, 0.5, 0.46), 0.06, 0.06);
  p.drawArc(QRectF(-0.3, -0.44, 0.64, 0.6), 180 * 16, -150 * 16);
  p.setBrush(ink);
  strokePolyline(p, stroke, {{0.18, -0.3}, {0.3, -0.1}, {0.42, -0.3}});
}

// Two triangles mirrored about a vertical line, with an arrow over them.
void mirrorHorizontal(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  strokePolyline(p, stroke, {{0, -0.46}, {0, 0.46}});
  strokePolyline(p, stroke, {{-0.34, -0.36}, {0.34, -0.36}});
  strokePolyline(p, stroke, {{-0.24, -0.44}, {-0.34, -0.36}, {-0.24, -0.28}});
  strokePolyline(p, stroke, {{0.24, -0.44}, {0.34, -0.36}, {0.24, -0.28}});
  p.setPen(strokePen(p, stroke));
  p.setBrush(Qt::NoBrush);
  const QPointF left[] = {{-0.1, -0.16}, {-0.1, 0.4}, {-0.46, 0.4}};
  p.drawPolygon(left, 3);
  p.setBrush(ink);
  const QPointF right[] = {{0.1, -0.16}, {0.1, 0.4}, {0.46, 0.4}};
  p.drawPolygon(right, 3);
}

// The same, mirrored about a horizontal line.
void mirrorVertical(QPainter& p, double stroke) {
  p.save();
  p.rotate(90);
  p.scale(1, -1);
  mirrorHorizontal(p, stroke);
  p.restore();
}

// Two crossing L shapes of a cropping frame.
void cropGlyph(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.26, -0.46}, {-0.26, 0.26}, {0.46, 0.26}});
  strokePolyline(p, stroke, {{-0.46, -0.26}, {0.26, -0.26}, {0.26, 0.46}});
}

// A pushpin, outlined or filled.
void pushpin(QPainter& p, double stroke, bool filled) {
  const QColor ink = p.brush().color();
  p.setPen(strokePen(p, stroke));
  p.setBrush(filled ? QBrush(ink) : QBrush(Qt::NoBrush));
  QPainterPath head;
  head.moveTo(-0.18, -0.44);
  head.lineTo(0.18, -0.44);
  head.lineTo(0.12, -0.12);
  head.lineTo(0.3, 0.08);
  head.lineTo(-0.3, 0.08);
  head.lineTo(-0.12, -0.12);
  head.closeSubpath();
  p.drawPath(head);
  strokePolyline(p, stroke, {{0, 0.08}, {0, 0.46}});
}

// An arrow pointer with motion lines behind it.
void cursorMotion(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  p.setPen(strokePen(p, stroke * 0.8));
  p.setBrush(ink);
  const QPointF arrow[] = {{-0.06, -0.42}, {0.42, 0.02}, {0.16, 0.06}, {0.28, 0.36}, {0.18, 0.4}, {0.06, 0.1}, {-0.1, 0.26}};
  p.drawPolygon(arrow, 7);
  strokePolyline(p, stroke, {{-0.46, -0.16}, {-0.22, -0.16}});
  strokePolyline(p, stroke, {{-0.46, 0.04}, {-0.18, 0.04}});
  strokePolyline(p, stroke, {{-0.4, 0.24}, {-0.2, 0.24}});
}

// Two arrows pointing at the centre from opposite corners.
void arrowsInward(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.42, -0.42}, {-0.06, -0.06}});
  strokePolyline(p, stroke, {{-0.26, -0.06}, {-0.06, -0.06}, {-0.06, -0.26}});
  strokePolyline(p, stroke, {{0.42, 0.42}, {0.06, 0.06}});
  strokePolyline(p, stroke, {{0.26, 0.06}, {0.06, 0.06}, {0.06, 0.26}});
}

void waveformPath(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.46, 0}, {-0.34, 0}, {-0.24, -0.3}, {-0.1, 0.34}, {0.04, -0.4}, {0.18, 0.3},
                             {0.3, -0.16}, {0.38, 0}, {0.46, 0}});
}

void wandAndSparkles(QPainter& p, double stroke) {
  strokePolyline(p, stroke * 1.3, {{-0.4, 0.42}, {0.16, -0.14}});
  sparkle(p, QPointF(0.26, -0.28), 0.34);
  sparkle(p, QPointF(-0.2, -0.26), 0.22);
  sparkle(p, QPointF(0.3, 0.2), 0.22);
}

// A filled disc with a downward arrow cut out of it. The shapes are combined at a hundred times
// the box's size, where the curves are flattened finely enough to stay round.
void arrowDownCircleFilled(QPainter& p, double stroke) {
  constexpr double scale = 100;
  QPainterPath arrow;
  arrow.moveTo(0, -22);
  arrow.lineTo(0, 20);
  arrow.moveTo(-16, 5);
  arrow.lineTo(0, 21);
  arrow.lineTo(16, 5);
  QPainterPathStroker stroker;
  stroker.setWidth(stroke * 1.3 * scale);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  QPainterPath disc;
  disc.addEllipse(QPointF(0, 0), 46, 46);
  p.setPen(Qt::NoPen);
  p.drawPath(QTransform::fromScale(1 / scale, 1 / scale).map(disc.subtracted(stroker.createStroke(arrow))));
}

// An open box with an arrow rising out of it.
void squareAndArrowUp(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.16, -0.1}, {-0.34, -0.1}, {-0.34, 0.44}, {0.34, 0.44}, {0.34, -0.1}, {0.16, -0.1}});
  strokePolyline(p, stroke, {{0, 0.16}, {0, -0.44}});
  strokePolyline(p, stroke, {{-0.16, -0.28}, {0, -0.44}, {0.16, -0.28}});
}

// A shield with a padlock cut out of it.
void lockShieldFilled(QPainter& p, double stroke) {
  QPainterPath shield;
  shield.moveTo(0, -0.46);
  shield.cubicTo(0.16, -0.36, 0.3, -0.34, 0.4, -0.34);
  shield.cubicTo(0.4, 0.06, 0.3, 0.32, 0, 0.48);
  shield.cubicTo(-0.3, 0.32, -0.4, 0.06, -0.4, -0.34);
  shield.cubicTo(-0.3, -0.34, -0.16, -0.36, 0, -0.46);
  QPainterPath lock;
  lock.addRoundedRect(QRectF(-0.15, -0.02, 0.3, 0.22), 0.03, 0.03);
  QPainterPath shackle;
  shackle.addRoundedRect(QRectF(-0.1, -0.18, 0.2, 0.26), 0.1, 0.1);
  QPainterPath inner;
  inner.addRoundedRect(QRectF(-0.1 + stroke, -0.18 + stroke, 0.2 - 2 * stroke, 0.26), 0.1 - stroke, 0.1 - stroke);
  p.setPen(Qt::NoPen);
  p.drawPath(shield.subtracted(lock.united(shackle.subtracted(inner))));
}

// A pencil on the diagonal, its tip at the lower left.
void pencil(QPainter& p, double stroke) {
  outline(p, stroke);
  p.rotate(-45);
  p.drawPolygon(QPolygonF({QPointF(-0.5, 0), QPointF(-0.3, -0.1), QPointF(0.44, -0.1), QPointF(0.44, 0.1),
                           QPointF(-0.3, 0.1)}));
  p.drawLine(QPointF(-0.3, -0.1), QPointF(-0.3, 0.1));
  p.drawLine(QPointF(0.3, -0.1), QPointF(0.3, 0.1));
}

// A chip with pins along its long sides.
void memorychip(QPainter& p, double stroke) {
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.3, -0.4, 0.6, 0.8), 0.08, 0.08);
  for (double y : {-0.24, 0.0, 0.24}) {
    strokePolyline(p, stroke, {{-0.46, y}, {-0.3, y}});
    strokePolyline(p, stroke, {{0.3, y}, {0.46, y}});
  }
}

// A star in a rounded square.
void starSquare(QPainter& p, double stroke) {
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.42, -0.42, 0.84, 0.84), 0.12, 0.12);
  QPolygonF star;
  for (int i = 0; i < 10; ++i) {
    const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
    const double radius = i % 2 == 0 ? 0.26 : 0.11;
    star << QPointF(radius * std::cos(angle), radius * std::sin(angle) + 0.02);
  }
  p.drawPolygon(star);
}

// A plug: its body, two prongs above, the cable below.
void powerplugFilled(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.12, -0.46}, {-0.12, -0.26}});
  strokePolyline(p, stroke, {{0.12, -0.46}, {0.12, -0.26}});
  strokePolyline(p, stroke, {{0, 0.2}, {0, 0.48}});
  p.setPen(Qt::NoPen);
  QPainterPath body;
  body.moveTo(-0.28, -0.26);
  body.lineTo(0.28, -0.26);
  body.lineTo(0.28, 0.0);
  body.cubicTo(0.28, 0.14, 0.16, 0.22, 0, 0.22);
  body.cubicTo(-0.16, 0.22, -0.28, 0.14, -0.28, 0.0);
  body.closeSubpath();
  p.drawPath(body);
}

void menubarRectangle(QPainter& p, double stroke) {
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.44, -0.34, 0.88, 0.68), 0.1, 0.1);
  strokePolyline(p, stroke, {{-0.44, -0.14}, {0.44, -0.14}});
}

// The arrow with two arcs beside its tip: a double click.
void cursorarrowClick2(QPainter& p, double stroke) {
  p.save();
  p.translate(0.08, 0.06);
  p.scale(0.85, 0.85);
  cursorArrow(p, stroke);
  p.restore();
  outline(p, stroke);
  p.drawArc(QRectF(-0.5, -0.58, 0.44, 0.44), 30 * 16, 120 * 16);
  p.drawArc(QRectF(-0.62, -0.7, 0.68, 0.68), 30 * 16, 120 * 16);
}

// Three four-pointed stars, one large and two small.
void sparkles(QPainter& p, double) {
  const auto star = [](QPainterPath& path, QPointF c, double r) {
    const double w = r * 0.28;
    path.moveTo(c.x(), c.y() - r);
    path.quadTo(c.x() + w, c.y() - w, c.x() + r, c.y());
    path.quadTo(c.x() + w, c.y() + w, c.x(), c.y() + r);
    path.quadTo(c.x() - w, c.y() + w, c.x() - r, c.y());
    path.quadTo(c.x() - w, c.y() - w, c.x(), c.y() - r);
    path.closeSubpath();
  };
  QPainterPath path;
  star(path, {-0.1, 0.1}, 0.34);
  star(path, {0.28, -0.26}, 0.17);
  star(path, {0.3, 0.3}, 0.12);
  p.setPen(Qt::NoPen);
  p.drawPath(path);
}

// A screen with the menu bar at the top and the Dock at the bottom.
void menubarDockRectangle(QPainter& p, double stroke) {
  menubarRectangle(p, stroke);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(-0.24, 0.12, 0.48, 0.12), 0.05, 0.05);
}

// A filled disc with `mark` (in glyph units) cut out of it. The cut is worked out at a hundred
// times the size: boolean operations flatten curves in the path's own units.
void discWithout(QPainter& p, double stroke, const QPainterPath& mark) {
  constexpr double scale = 100;
  const QTransform up = QTransform::fromScale(scale, scale);
  QPainterPath disc;
  disc.addEllipse(QPointF(0, 0), 44, 44);
  QPainterPathStroker cut;
  cut.setWidth(stroke * 1.1 * scale);
  cut.setCapStyle(Qt::RoundCap);
  cut.setJoinStyle(Qt::RoundJoin);
  p.setPen(Qt::NoPen);
  p.drawPath(QTransform::fromScale(1 / scale, 1 / scale).map(disc.subtracted(cut.createStroke(up.map(mark)))));
}

void plusCircleFilled(QPainter& p, double stroke) {
  QPainterPath plusSign;
  plusSign.moveTo(-0.2, 0);
  plusSign.lineTo(0.2, 0);
  plusSign.moveTo(0, -0.2);
  plusSign.lineTo(0, 0.2);
  discWithout(p, stroke, plusSign);
}

// A filled disc with a cross cut out of it.
void xmarkCircleFilled(QPainter& p, double stroke) {
  QPainterPath cross;
  cross.moveTo(-0.15, -0.15);
  cross.lineTo(0.15, 0.15);
  cross.moveTo(0.15, -0.15);
  cross.lineTo(-0.15, 0.15);
  discWithout(p, stroke, cross);
}

// A ring with three dots across its middle.
void ellipsisCircle(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  p.drawEllipse(QPointF(0, 0), 0.42, 0.42);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  for (const double x : {-0.2, 0.0, 0.2}) p.drawEllipse(QPointF(x, 0), 0.05, 0.05);
}

// Two cards, the front one lower and wider, like a stack seen from above.
void rectangleStack(QPainter& p, double stroke) {
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.4, -0.2, 0.8, 0.56), 0.08, 0.08);
  strokePolyline(p, stroke, {{-0.32, -0.3}, {0.32, -0.3}});
  strokePolyline(p, stroke, {{-0.24, -0.4}, {0.24, -0.4}});
}

// A square with a plus, over the corner of another square behind it.
void plusSquareOnSquare(QPainter& p, double stroke) {
  outline(p, stroke);
  strokePolyline(p, stroke, {{-0.42, 0.18}, {-0.42, -0.42}, {0.18, -0.42}});
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(-0.26, -0.26, 0.68, 0.68), 0.08, 0.08);
  strokePolyline(p, stroke, {{-0.08, 0.08}, {0.24, 0.08}});
  strokePolyline(p, stroke, {{0.08, -0.08}, {0.08, 0.24}});
}

void arrowUp(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{0, 0.4}, {0, -0.4}});
  strokePolyline(p, stroke, {{-0.28, -0.12}, {0, -0.4}, {0.28, -0.12}});
}

void arrowDown(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{0, -0.4}, {0, 0.4}});
  strokePolyline(p, stroke, {{-0.28, 0.12}, {0, 0.4}, {0.28, 0.12}});
}

// A screen split into two halves side by side.
void rectangleSplitTwo(QPainter& p, double stroke) {
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.44, -0.3, 0.88, 0.6), 0.08, 0.08);
  strokePolyline(p, stroke, {{0, -0.3}, {0, 0.3}});
}

// A raised open hand, filled: four fingers over the palm and the thumb to the left.
void handRaisedFilled(QPainter& p, double) {
  p.setPen(Qt::NoPen);
  QPainterPath hand;
  hand.setFillRule(Qt::WindingFill);
  const double fingerWidth = 0.13;
  const double tops[] = {-0.36, -0.44, -0.42, -0.32};
  for (int finger = 0; finger < 4; ++finger) {
    const double left = -0.2 + finger * (fingerWidth + 0.02);
    hand.addRoundedRect(QRectF(left, tops[finger], fingerWidth, 0.5), fingerWidth / 2, fingerWidth / 2);
  }
  hand.addRoundedRect(QRectF(-0.2, -0.05, 0.58, 0.5), 0.16, 0.16);
  QPainterPath thumb;
  thumb.addRoundedRect(QRectF(-0.2, -0.06, fingerWidth, 0.36), fingerWidth / 2, fingerWidth / 2);
  hand.addPath(QTransform().translate(-0.2, 0.2).rotate(-35).translate(0.2, -0.2).map(thumb));
  p.drawPath(hand.simplified());
}


// The main window's sidebar and pages.
void displayTwo(QPainter& p, double stroke) {
  // Two screens, the back one up and to the right.
  strokePolyline(p, stroke, {{-0.17, 0.22}, {-0.17, 0.36}});
  strokePolyline(p, stroke, {{-0.32, 0.38}, {-0.02, 0.38}});
  outline(p, stroke);  // last: the pens above take the colour from the brush
  p.drawRoundedRect(QRectF(-0.12, -0.42, 0.58, 0.4), 0.05, 0.05);
  p.drawRoundedRect(QRectF(-0.46, -0.18, 0.58, 0.4), 0.05, 0.05);
}

QPainterPath gearPath() {
  QPainterPath gear;
  gear.setFillRule(Qt::OddEvenFill);
  constexpr int teeth = 8;
  for (int i = 0; i < teeth * 2; ++i) {
    const double angle = i * std::numbers::pi / teeth;
    const double radius = i % 2 == 0 ? 0.46 : 0.34;
    const QPointF a(radius * std::cos(angle - 0.12), radius * std::sin(angle - 0.12));
    const QPointF b(radius * std::cos(angle + 0.12), radius * std::sin(angle + 0.12));
    if (i == 0) gear.moveTo(a); else gear.lineTo(a);
    gear.lineTo(b);
  }
  gear.closeSubpath();
  gear.addEllipse(QPointF(0, 0), 0.14, 0.14);
  return gear;
}

void gearshapeFilled(QPainter& p, double) {
  p.setPen(Qt::NoPen);
  p.drawPath(gearPath());
}

// The gear's outline, slightly smaller so the stroke stays inside the box.
void gearshape(QPainter& p, double stroke) {
  outline(p, stroke);
  p.scale(0.92, 0.92);
  p.drawPath(gearPath());
}

void squareStackFilled(QPainter& p, double stroke) {
  const QPointF top[] = {{0, -0.42}, {0.44, -0.2}, {0, 0.02}, {-0.44, -0.2}};
  p.setPen(Qt::NoPen);
  p.drawPolygon(top, 4);
  strokePolyline(p, stroke, {{-0.44, 0.0}, {0, 0.22}, {0.44, 0.0}});
  strokePolyline(p, stroke, {{-0.44, 0.2}, {0, 0.42}, {0.44, 0.2}});
}

void wifiArcs(QPainter& p, double stroke) {
  // Three arcs over a dot, opening upward.
  p.setPen(QPen(p.brush().color(), stroke * 1.3, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  for (const double r : {0.16, 0.30, 0.44}) p.drawArc(QRectF(-r, 0.3 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
}

void wifi(QPainter& p, double stroke) {
  const QColor colour = p.brush().color();
  wifiArcs(p, stroke);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QPointF(0, 0.3), 0.06, 0.06);
}

void batteryThreeQuarters(QPainter& p, double stroke) {
  const QColor colour = p.brush().color();
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.46, -0.22, 0.82, 0.44), 0.1, 0.1);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawRoundedRect(QRectF(0.39, -0.08, 0.07, 0.16), 0.03, 0.03);
  p.drawRoundedRect(QRectF(-0.38, -0.14, 0.66 * 0.75, 0.28), 0.05, 0.05);
}

void handPointUpLeftFilled(QPainter& p, double) {
  // A hand seen from its back, the index finger pointing up and to the left.
  p.setPen(Qt::NoPen);
  QPainterPath hand;
  hand.addRoundedRect(QRectF(-0.12, -0.06, 0.5, 0.5), 0.16, 0.16);
  QPainterPath finger;
  finger.addRoundedRect(QRectF(-0.07, -0.52, 0.15, 0.62), 0.075, 0.075);
  QTransform tilt;
  tilt.translate(0.02, 0.02);
  tilt.rotate(-35);
  hand = hand.united(tilt.map(finger));
  QPainterPath thumb;
  thumb.addRoundedRect(QRectF(-0.34, 0.02, 0.3, 0.13), 0.065, 0.065);
  p.drawPath(hand.united(thumb));
}

void boltFilled(QPainter& p, double) {
  const QPointF bolt[] = {{0.08, -0.46}, {-0.3, 0.06}, {-0.02, 0.06}, {-0.1, 0.46}, {0.3, -0.08}, {0.02, -0.08}};
  p.setPen(Qt::NoPen);
  p.drawPolygon(bolt, 6);
}

void commandKey(QPainter& p, double stroke) {
  // The looped square of the command key.
  outline(p, stroke);
  p.drawRect(QRectF(-0.16, -0.16, 0.32, 0.32));
  for (const QPointF corner : {QPointF(-0.27, -0.27), QPointF(0.27, -0.27), QPointF(-0.27, 0.27), QPointF(0.27, 0.27)})
    p.drawEllipse(corner, 0.11, 0.11);
}

// `shape` with the strokes of `lines` cut out of it, so whatever is behind shows through.
QPainterPath cutOut(QPainterPath shape, std::initializer_list<std::initializer_list<QPointF>> lines, double stroke) {
  QPainterPath strokes;
  for (const auto& line : lines) {
    QPolygonF polyline;
    for (const auto& point : line) polyline << point;
    strokes.addPolygon(polyline);
  }
  QPainterPathStroker stroker;
  stroker.setWidth(stroke);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  return shape.subtracted(stroker.createStroke(strokes));
}

void plusRectanglesFilled(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.46, -0.42, 0.6, 0.46), 0.06, 0.06);
  QPainterPath front;
  front.addRoundedRect(QRectF(-0.2, -0.12, 0.66, 0.52), 0.06, 0.06);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPath(cutOut(front, {{{0.13, 0.0}, {0.13, 0.28}}, {{-0.01, 0.14}, {0.27, 0.14}}}, stroke));
}

void rectangleSplitThree(QPainter& p, double stroke, bool filled) {
  if (!filled) outline(p, stroke);
  for (int i = 0; i < 3; ++i) {
    const QRectF part(-0.46 + i * 0.32, -0.3, 0.28, 0.6);
    if (filled) {
      p.setPen(Qt::NoPen);
      p.drawRoundedRect(part, 0.05, 0.05);
    } else {
      p.drawRoundedRect(part, 0.05, 0.05);
    }
  }
}

void terminalWindow(QPainter& p, double stroke, bool filled) {
  const QColor ink = p.brush().color();
  const QRectF frame(-0.46, -0.36, 0.92, 0.72);
  if (filled) {
    QPainterPath window;
    window.addRoundedRect(frame, 0.1, 0.1);
    p.setPen(Qt::NoPen);
    p.drawPath(cutOut(window, {{{-0.28, -0.16}, {-0.12, 0.0}, {-0.28, 0.16}}, {{0.0, 0.18}, {0.24, 0.18}}}, stroke));
    return;
  }
  outline(p, stroke);
  p.drawRoundedRect(frame, 0.1, 0.1);
  p.setBrush(ink);
  strokePolyline(p, stroke, {{-0.28, -0.16}, {-0.12, 0.0}, {-0.28, 0.16}});
  strokePolyline(p, stroke, {{0.0, 0.18}, {0.24, 0.18}});
}

void ipadLandscape(QPainter& p, double stroke) {
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.46, -0.32, 0.92, 0.64), 0.08, 0.08);
}

void rectangleDashed(QPainter& p, double stroke) {
  QPen pen(p.brush().color(), stroke, Qt::DashLine, Qt::FlatCap, Qt::RoundJoin);
  pen.setDashPattern({1.5, 1.5});
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(-0.44, -0.32, 0.88, 0.64), 0.06, 0.06);
}

void displayWarning(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  display(p, stroke);
  p.setBrush(ink);
  p.translate(0.26, 0.2);
  p.scale(0.5, 0.5);
  exclamationTriangle(p, stroke * 2);
}

void docOnDoc(QPainter& p, double stroke) {
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.3, -0.44, 0.56, 0.66), 0.08, 0.08);
  p.drawRoundedRect(QRectF(-0.14, -0.24, 0.56, 0.66), 0.08, 0.08);
}

// --- The general settings' symbols.

// An application square with a badge at its top-trailing corner.
void appBadge(QPainter& p, double stroke) {
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(0.3, -0.3), 0.14, 0.14);
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.4, -0.3, 0.7, 0.7), 0.16, 0.16);
}

// A globe: the outline, the equator and one meridian's ellipse.
void globe(QPainter& p, double stroke) {
  outline(p, stroke);
  p.drawEllipse(QPointF(0, 0), 0.42, 0.42);
  p.drawEllipse(QPointF(0, 0), 0.18, 0.42);
  p.drawLine(QPointF(-0.42, 0), QPointF(0.42, 0));
  p.drawLine(QPointF(0, -0.42), QPointF(0, 0.42));
}

// Two arrows side by side, one up and one down.
void arrowUpArrowDown(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.18, 0.4}, {-0.18, -0.4}});
  strokePolyline(p, stroke, {{-0.36, -0.22}, {-0.18, -0.4}, {0, -0.22}});
  strokePolyline(p, stroke, {{0.18, -0.4}, {0.18, 0.4}});
  strokePolyline(p, stroke, {{0, 0.22}, {0.18, 0.4}, {0.36, 0.22}});
}

void squareAndArrowDown(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{-0.16, -0.1}, {-0.34, -0.1}, {-0.34, 0.44}, {0.34, 0.44}, {0.34, -0.1}, {0.16, -0.1}});
  strokePolyline(p, stroke, {{0, -0.44}, {0, 0.16}});
  strokePolyline(p, stroke, {{-0.16, 0}, {0, 0.16}, {0.16, 0}});
}

// Remembered settings: a ring turning back on itself round a small clock hand.
void memories(QPainter& p, double stroke) {
  p.setPen(strokePen(p, stroke));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(-0.38, -0.38, 0.76, 0.76), 120 * 16, 300 * 16);
  const QPointF start(-0.19, -0.33);
  strokePolyline(p, stroke, {start + QPointF(-0.16, -0.02), start, start + QPointF(0.02, 0.16)});
  strokePolyline(p, stroke, {{0, -0.16}, {0, 0}, {0.13, 0.1}});
}

// A cup with its handle on a saucer.
void cupAndSaucerFilled(QPainter& p, double stroke) {
  p.setPen(Qt::NoPen);
  QPainterPath cup;
  cup.moveTo(-0.36, -0.18);
  cup.lineTo(0.2, -0.18);
  cup.cubicTo(0.2, 0.12, 0.1, 0.26, -0.08, 0.26);
  cup.cubicTo(-0.26, 0.26, -0.36, 0.12, -0.36, -0.18);
  p.drawPath(cup);
  strokePolyline(p, stroke, {{-0.46, 0.36}, {0.3, 0.36}});
  p.setBrush(Qt::NoBrush);  // last: the pen above takes the colour from the brush
  p.drawEllipse(QRectF(0.14, -0.1, 0.22, 0.2));
}

// A laboratory flask, filled.
void flaskFilled(QPainter& p, double) {
  p.setPen(Qt::NoPen);
  QPainterPath flask;
  flask.moveTo(-0.12, -0.44);
  flask.lineTo(0.12, -0.44);
  flask.lineTo(0.12, -0.1);
  flask.lineTo(0.38, 0.32);
  flask.quadTo(0.44, 0.44, 0.3, 0.44);
  flask.lineTo(-0.3, 0.44);
  flask.quadTo(-0.44, 0.44, -0.38, 0.32);
  flask.lineTo(-0.12, -0.1);
  flask.closeSubpath();
  p.drawPath(flask);
}

void ellipsis(QPainter& p, double) {
  p.setPen(Qt::NoPen);
  for (const double x : {-0.32, 0.0, 0.32}) p.drawEllipse(QPointF(x, 0), 0.07, 0.07);
}

// The crescent with two small stars.
void moonStarsFilled(QPainter& p, double) {
  p.setPen(Qt::NoPen);
  QPainterPath disc;
  disc.addEllipse(QPointF(-0.08, 0.08), 0.34, 0.34);
  QPainterPath bite;
  bite.addEllipse(QPointF(0.1, -0.08), 0.27, 0.27);
  p.drawPath(disc.subtracted(bite));
  const auto star = [&](QPointF c, double r) {
    QPainterPath path;
    const double w = r * 0.3;
    path.moveTo(c.x(), c.y() - r);
    path.lineTo(c.x() + w, c.y() - w);
    path.lineTo(c.x() + r, c.y());
    path.lineTo(c.x() + w, c.y() + w);
    path.lineTo(c.x(), c.y() + r);
    path.lineTo(c.x() - w, c.y() + w);
    path.lineTo(c.x() - r, c.y());
    path.lineTo(c.x() - w, c.y() - w);
    path.closeSubpath();
    p.drawPath(path);
  };
  star(QPointF(0.3, -0.3), 0.13);
  star(QPointF(0.38, 0.04), 0.08);
}

void heartFilled(QPainter& p, double) {
  p.setPen(Qt::NoPen);
  QPainterPath heart;
  heart.moveTo(0, 0.4);
  heart.cubicTo(-0.5, 0.05, -0.46, -0.4, -0.2, -0.4);
  heart.cubicTo(-0.08, -0.4, 0, -0.3, 0, -0.22);
  heart.cubicTo(0, -0.3, 0.08, -0.4, 0.2, -0.4);
  heart.cubicTo(0.46, -0.4, 0.5, 0.05, 0, 0.4);
  p.drawPath(heart);
}

// The dim sun in outline: a small ring with short rays.
void sunMinOutline(QPainter& p, double stroke) {
  for (int ray = 0; ray < 8; ++ray) {
    const double angle = ray * std::numbers::pi / 4;
    const QPointF direction(std::cos(angle), std::sin(angle));
    strokePolyline(p, stroke, {direction * 0.32, direction * 0.38});
  }
  p.setPen(strokePen(p, stroke));
  p.setBrush(Qt::NoBrush);  // last: the pens take the colour from the brush
  p.drawEllipse(QPointF(0, 0), 0.16, 0.16);
}

// Three horizontal sliders with their knobs at different places.
void sliderHorizontal3(QPainter& p, double stroke) {
  const QColor ink = p.brush().color();
  const double knobs[] = {0.2, -0.18, 0.06};
  for (int row = 0; row < 3; ++row) {
    const double y = -0.3 + row * 0.3;
    strokePolyline(p, stroke, {{-0.44, y}, {0.44, y}});
  }
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  for (int row = 0; row < 3; ++row) p.drawEllipse(QPointF(knobs[row], -0.3 + row * 0.3), 0.1, 0.1);
}

// The counter-clockwise arrow seen in a mirror.
void arrowClockwise(QPainter& p, double stroke) {
  p.save();
  p.scale(-1, 1);
  arrowCounterclockwise(p, stroke);
  p.restore();
}


// The pages of integrations and hotkeys.

// A crescent in outline: a disc with a bite taken out of it.
void crescentOutline(QPainter& p, double stroke, QPointF centre, double radius, QPointF biteCentre, double biteRadius) {
  QPainterPath disc;
  disc.addEllipse(centre, radius, radius);
  QPainterPath bite;
  bite.addEllipse(biteCentre, biteRadius, biteRadius);
  outline(p, stroke);
  p.drawPath(disc.subtracted(bite));
}

void moonOutline(QPainter& p, double stroke) { crescentOutline(p, stroke, {0, 0.02}, 0.38, {0.2, -0.16}, 0.3); }

// Three layers seen at a slant, stacked.
void layersThree(QPainter& p, double stroke) {
  outline(p, stroke);
  for (int layer = 2; layer >= 0; --layer) {
    const double y = -0.2 + layer * 0.18;
    const QPointF diamond[] = {{0, y - 0.2}, {0.42, y}, {0, y + 0.2}, {-0.42, y}};
    p.drawPolygon(diamond, 4);
  }
}

void playFilled(QPainter& p, double) {
  p.setPen(Qt::NoPen);
  const QPointF triangle[] = {{-0.28, -0.38}, {0.38, 0}, {-0.28, 0.38}};
  p.drawPolygon(triangle, 3);
}

// A rounded square, the outline of an application's icon.
void appOutline(QPainter& p, double stroke) {
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.38, -0.38, 0.76, 0.76), 0.16, 0.16);
}

// A clock face with its hands at ten past twelve.
void clockOutline(QPainter& p, double stroke) {
  strokePolyline(p, stroke, {{0, -0.24}, {0, 0}, {0.16, 0.1}});
  outline(p, stroke);
  p.drawEllipse(QPointF(0, 0), 0.42, 0.42);
}

// A battery on its side, half full, with its terminal on the right.
void batteryHalf(QPainter& p, double stroke) {
  p.setPen(Qt::NoPen);
  p.drawRect(QRectF(-0.36, -0.13, 0.32, 0.26));
  p.drawRoundedRect(QRectF(0.38, -0.09, 0.08, 0.18), 0.03, 0.03);
  outline(p, stroke);
  p.drawRoundedRect(QRectF(-0.46, -0.23, 0.82, 0.46), 0.08, 0.08);
}

// The outlined moon with two small "z" beside it.
void moonZzz(QPainter& p, double stroke) {
  strokePolyline(p, stroke * 0.8, {{0.12, -0.42}, {0.3, -0.42}, {0.12, -0.24}, {0.3, -0.24}});
  strokePolyline(p, stroke * 0.8, {{0.32, -0.16}, {0.46, -0.16}, {0.32, -0.02}, {0.46, -0.02}});
  crescentOutline(p, stroke, {-0.08, 0.1}, 0.34, {0.1, -0.06}, 0.26);
}

// A filled rounded square: an application.
void appFilled(QPainter& p, double) {
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(-0.38, -0.38, 0.76, 0.76), 0.16, 0.16);
}

// A filled clock face with its hands, at ten past twelve, cut out of it.
void clockFilled(QPainter& p, double stroke) {
  QPainterPath face;
  face.addEllipse(QPointF(0, 0), 0.44, 0.44);
  QPainterPath hands;
  hands.moveTo(0, -0.26);
  hands.lineTo(0, 0);
  hands.lineTo(0.17, 0.1);
  QPainterPathStroker stroker;
  stroker.setWidth(stroke * 1.2);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  p.setPen(Qt::NoPen);
  p.drawPath(face.subtracted(stroker.createStroke(hands)));
}

// The filled moon with two small "z" beside it.
void moonZzzFilled(QPainter& p, double stroke) {
  strokePolyline(p, stroke * 0.8, {{0.12, -0.42}, {0.3, -0.42}, {0.12, -0.24}, {0.3, -0.24}});
  strokePolyline(p, stroke * 0.8, {{0.32, -0.16}, {0.46, -0.16}, {0.32, -0.02}, {0.46, -0.02}});
  QPainterPath disc;
  disc.addEllipse(QPointF(-0.08, 0.1), 0.34, 0.34);
  QPainterPath bite;
  bite.addEllipse(QPointF(0.1, -0.06), 0.26, 0.26);
  p.setPen(Qt::NoPen);
  p.drawPath(disc.subtracted(bite));
}

// The play triangle in outline.
void playOutline(QPainter& p, double stroke) {
  outline(p, stroke);
  const QPointF triangle[] = {{-0.24, -0.34}, {0.34, 0}, {-0.24, 0.34}};
  p.drawPolygon(triangle, 3);
}

const std::map<std::string_view, Glyph>& table() {
  static const std::map<std::string_view, Glyph> glyphs{
      {"app", appOutline},
      {"app.fill", appFilled},
      {"clock", clockOutline},
      {"clock.fill", clockFilled},
      {"battery.50percent", batteryHalf},
      {"moon.zzz", moonZzz},
      {"moon.zzz.fill", moonZzzFilled},
      {"play", playOutline},
      {"arrow.up", arrowUp},
      {"arrow.down", arrowDown},
      {"sun.max.fill", sunFilled},
      {"sun.min", sunMinOutline},
      {"rectangle.stack", rectangleStack},
      {"slider.horizontal.3", sliderHorizontal3},
      {"sun.min.fill", sunMinFilled},
      {"speaker.wave.1.fill", speakerOneWave},
      {"speaker.wave.3.fill", speakerThreeWaves},
      {"exclamationmark.triangle.fill", exclamationTriangleFilled},
      {"chevron.up", [](QPainter& p, double s) { strokePolyline(p, s, {{-0.3, 0.14}, {0, -0.16}, {0.3, 0.14}}); }},
      {"chevron.down", [](QPainter& p, double s) { strokePolyline(p, s, {{-0.3, -0.14}, {0, 0.16}, {0.3, -0.14}}); }},
      {"chevron.right", [](QPainter& p, double s) { strokePolyline(p, s, {{-0.14, -0.3}, {0.16, 0}, {-0.14, 0.3}}); }},
      {"chevron.up.chevron.down",
       [](QPainter& p, double s) {
         strokePolyline(p, s, {{-0.22, -0.1}, {0, -0.32}, {0.22, -0.1}});
         strokePolyline(p, s, {{-0.22, 0.1}, {0, 0.32}, {0.22, 0.1}});
       }},
      {"xmark",
       [](QPainter& p, double s) {
         strokePolyline(p, s, {{-0.26, -0.26}, {0.26, 0.26}});
         strokePolyline(p, s, {{0.26, -0.26}, {-0.26, 0.26}});
       }},
      {"clock.arrow.circlepath", clockArrowCirclepath},
      {"arrow.counterclockwise", arrowCounterclockwise},
      {"speaker.wave.2.fill", speakerWaves},
      {"speaker.slash.fill", speakerSlash},
      {"circle.lefthalf.filled", [](QPainter& p, double s) { circleHalfFilled(p, s, 90); }},
      {"circle.righthalf.filled", [](QPainter& p, double s) { circleHalfFilled(p, s, -90); }},
      {"camera.filters", cameraFilters},
      {"cable.connector", cableConnector},
      {"paintpalette.fill", paintpaletteFilled},
      {"power", powerSymbol},
      {"exclamationmark.triangle", exclamationTriangle},
      {"sun.max", sunOutline},
      {"link", link},
      {"display", display},
      {"laptopcomputer", laptop},
      {"arrow.right", arrowRight},
      {"arrow.triangle.2.circlepath", arrowsInACircle},
      {"tv.inset.filled", tvInsetFilled},
      {"moon.fill", moonFilled},
      {"lightspectrum.horizontal", lightspectrumHorizontal},
      {"play.rectangle", playRectangle},
      {"timer", timer},
      {"rectangle.on.rectangle", rectangleOnRectangle},
      {"rectangle.on.rectangle.slash", rectangleOnRectangleSlash},
      {"rectangle.fill.on.rectangle.fill", rectangleFilledOnRectangleFilled},
      {"arrow.left.arrow.right", arrowLeftArrowRight},
      {"arrow.down.right", arrowDownRight},
      {"arrow.up.left.and.arrow.down.right", arrowsOutward},
      {"info.circle", infoCircle},
      {"plus", plus},
      {"minus", minus},
      {"plus.circle", plusCircle},
      {"trash", trash},
      {"eye.slash", eyeSlash},
      {"cursorarrow", cursorArrow},
      {"record.circle", recordCircle},
      {"questionmark", questionMark},
      {"powerplug", powerplug},
      {"rectangle.3.group", rectangleThreeGroup},
      {"bolt", boltOutline},
      {"info", infoLetter},
      {"laptopcomputer.slash", laptopSlash},
      {"leaf.fill", leafFilled},
      {"exclamationmark.octagon.fill", exclamationOctagonFilled},
      {"circle", circleOutline},
      {"keyboard", keyboard},
      {"checkmark.circle.fill", checkmarkCircleFilled},
      {"macwindow.on.rectangle", macwindowOnRectangle},
      {"aspectratio", aspectRatio},
      {"pip", pictureInPicture},
      {"pip.enter", pictureInPictureEnter},
      {"pip.exit", pictureInPictureExit},
      {"macwindow", macwindow},
      {"xmark.circle", xmarkCircle},
      {"perspective", perspective},
      {"cube.fill", cubeFilled},
      {"lightbulb", lightbulb},
      {"star", starOutline},
      {"star.fill", starFilled},
      {"star.slash", starSlash},
      {"checkmark", checkmark},
      {"square.grid.3x3", squareGrid},
      {"sparkle.magnifyingglass", sparkleMagnifyingGlass},
      {"textformat.size.larger", textSizeLarger},
      {"rectangle.expand.diagonal", rectangleExpandDiagonal},
      {"waveform.path", waveformPath},
      {"wand.and.sparkles", wandAndSparkles},
      {"menubar.rectangle", menubarRectangle},
      {"lock.shield.fill", lockShieldFilled},
      {"pencil", pencil},
      {"aspectratio.fill", aspectRatioFilled},
      {"dot.radiowaves.left.and.right", dotRadiowaves},
      {"memorychip", memorychip},
      {"star.square", starSquare},
      {"powerplug.fill", powerplugFilled},
      {"menubar.dock.rectangle", menubarDockRectangle},
      {"cursorarrow.click.2", cursorarrowClick2},
      {"sparkles", sparkles},
      {"square.stack.3d.up", squareStack},
      {"xmark.circle.fill", xmarkCircleFilled},
      {"hand.raised.fill", handRaisedFilled},
      {"arrow.down.circle.fill", arrowDownCircleFilled},
      {"checkmark.seal", checkmarkSeal},
      {"rectangle.inset.filled", rectangleInsetFilled},
      {"arrow.down.right.and.arrow.up.left", arrowsInward},
      {"square.and.arrow.up", squareAndArrowUp},
      {"rotate.right", rotateRight},
      {"arrow.left.and.right.righttriangle.left.righttriangle.right", mirrorHorizontal},
      {"arrow.up.and.down.righttriangle.up.righttriangle.down", mirrorVertical},
      {"crop", cropGlyph},
      {"pin", [](QPainter& p, double s) { pushpin(p, s, false); }},
      {"pin.fill", [](QPainter& p, double s) { pushpin(p, s, true); }},
      {"cursorarrow.motionlines", cursorMotion},
      {"display.2", displayTwo},
      {"gearshape.fill", gearshapeFilled},
      {"gear", gearshapeFilled},
      {"square.stack.3d.up.fill", squareStackFilled},
      {"bolt.fill", boltFilled},
      {"wifi", wifi},
      {"battery.75percent", batteryThreeQuarters},
      {"hand.point.up.left.fill", handPointUpLeftFilled},
      {"command", commandKey},
      {"plus.rectangle.fill.on.rectangle.fill", plusRectanglesFilled},
      {"rectangle.split.3x1.fill", [](QPainter& p, double stroke) { rectangleSplitThree(p, stroke, true); }},
      {"rectangle.split.3x1", [](QPainter& p, double stroke) { rectangleSplitThree(p, stroke, false); }},
      {"terminal.fill", [](QPainter& p, double stroke) { terminalWindow(p, stroke, true); }},
      {"terminal", [](QPainter& p, double stroke) { terminalWindow(p, stroke, false); }},
      {"ipad.landscape", ipadLandscape},
      {"rectangle.dashed", rectangleDashed},
      {"display.trianglebadge.exclamationmark", displayWarning},
      {"doc.on.doc", docOnDoc},
      {"app.badge", appBadge},
      {"globe", globe},
      {"moon", moonOutline},
      {"square.2.layers.3d", layersThree},
      {"network", globe},
      {"play.fill", playFilled},
      {"arrow.up.arrow.down", arrowUpArrowDown},
      {"square.and.arrow.down", squareAndArrowDown},
      {"memories", memories},
      {"cup.and.saucer.fill", cupAndSaucerFilled},
      {"flask.fill", flaskFilled},
      {"ellipsis", ellipsis},
      {"moon.stars.fill", moonStarsFilled},
      {"heart.fill", heartFilled},
      {"arrow.clockwise", arrowClockwise},
      {"plus.circle.fill", plusCircleFilled},
      {"ellipsis.circle", ellipsisCircle},
      {"plus.square.on.square", plusSquareOnSquare},
      {"rectangle.split.2x1", rectangleSplitTwo},
      {"gearshape", gearshape},
  };
  return glyphs;
}

double strokeFor(QFont::Weight weight) {
  // Line width in box units, from a light 0.07 to a bold 0.14.
  const double w = std::clamp(double(weight), 300.0, 900.0);
  return 0.07 + (w - 300.0) / 600.0 * 0.09;
}

}  // namespace

bool has(std::string_view name) { return table().contains(name); }

void paint(QPainter& painter, std::string_view name, QPointF centre, double points, const QColor& colour,
           QFont::Weight weight) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(centre);
  painter.scale(points, points);
  painter.setPen(QPen(colour, 0));
  painter.setBrush(colour);
  const auto it = table().find(name);
  if (it != table().end()) {
    it->second(painter, strokeFor(weight));
  } else {
    QPen pen(colour, 0.06, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(-0.4, -0.4, 0.8, 0.8));
  }
  painter.restore();
}

QIcon icon(std::string_view name, double points, const QColor& colour, QFont::Weight weight) {
  constexpr double ratio = 2;
  QPixmap pixmap(QSize(int(points * ratio), int(points * ratio)));
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paint(painter, name, QPointF(points / 2, points / 2), points, colour, weight);
  painter.end();
  return QIcon(pixmap);
}

}  // namespace tarnivox::Symbols
