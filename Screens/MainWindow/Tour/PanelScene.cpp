/*
 * Draws a menu-bar strip, a drop-down panel and a key cap whose look follows one value, turned by
 * look() into scales and opacities. paintStill() draws the strip, clock, battery and Wi-Fi;
 * paintScene() places the ready-made pictures of the sun, panel, capsule and keys. Those pictures
 * are drawn about their own origin, and the origin is the point they grow from. movingArea()
 * repeats the placement sums of paintScene(), so a change to one has to be made in the other.
 */
#include "Screens/MainWindow/Tour/PanelScene.hpp"

#include <array>

#include <QPainter>
#include <QPainterPath>

#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {
constexpr double stripHeight = 22;
constexpr double stripPad = 12;
constexpr double stripSpacing = 10;
constexpr double stripPoints = 11;
constexpr double panelPad = 12;
constexpr double panelRadius = 12;
constexpr double rowSpacing = 8;
constexpr double rowGap = 6;
constexpr double barHeight = 6;
constexpr double panelTop = 8;
constexpr double panelTrailing = 56;
constexpr double keyPoints = 15;
constexpr double keyPadX = 10;
constexpr double keyPadY = 5;
constexpr double keyInset = 18;
const QString clock = QStringLiteral("12:00");
const QString keys = QStringLiteral("Super+Alt+D");

// The centres of the menu-bar strip's battery, sun and Wi-Fi symbols, leading the clock.
std::array<QPointF, 3> stripSymbolCentres(double width) {
  const double clockWidth = QFontMetricsF(Panel::systemFont(stripPoints, QFont::Medium)).horizontalAdvance(clock);
  const double symbolWidth = stripPoints * 1.3;
  double x = width - stripPad - clockWidth;
  std::array<QPointF, 3> centres;
  for (QPointF& centre : centres) {
    // Steps leftwards from the clock, so index 0 (battery) lies nearest to it, then 1 (sun), then
    // 2 (Wi-Fi). Each step is 10 + 14.3 = 24.3; at a width of 480 with a clock 30 wide, the
    // centres are at x = 420.85, 396.55 and 372.25.
    x -= stripSpacing + symbolWidth;
    centre = QPointF(x + symbolWidth / 2, stripHeight / 2);
  }
  return centres;
}

// Two pads, three rows and the two gaps between them: 24 + 42.9 + 16 = 82.9. paintPanel() lays its
// rows out with the same numbers, so a fourth row needs a change in both.
double panelHeight() { return 2 * panelPad + 3 * stripPoints * 1.3 + 2 * rowSpacing; }

QFont keyFont() { return Panel::systemFont(keyPoints, QFont::DemiBold); }

QSizeF keyCap() {
  const QFontMetricsF metrics(keyFont());
  return {metrics.horizontalAdvance(keys) + 2 * keyPadX, metrics.height() + 2 * keyPadY};
}

QRectF capAround() {
  const QSizeF cap = keyCap();
  return {QPointF(-cap.width() / 2, -cap.height() / 2), cap};
}

// The panel hangs from its top-trailing corner, its shadow 3 + 3 down.
QRectF panelAround() {
  return QRectF(-PanelScene::panelWidth, 0, PanelScene::panelWidth, panelHeight() + 6).adjusted(-1, -1, 1, 1);
}
}  // namespace

// This scene has no fixed size, so everything placed from the trailing or bottom edge is worked
// out from width() and height() at each use. The callbacks that capture this read palette() when
// they run, not at construction.
PanelScene::PanelScene(double open, QWidget* parent)
    : TourScene(open, parent),
      sun_(symbolBox(stripPoints),
           [this](QPainter& painter) {
             Symbols::paint(painter, "sun.max.fill", QPointF(0, 0), stripPoints, Panel::primary(palette()),
                            QFont::Medium);
           }),
      accentSun_(symbolBox(stripPoints),
                 [](QPainter& painter) {
                   Symbols::paint(painter, "sun.max.fill", QPointF(0, 0), stripPoints, Panel::accent(), QFont::Medium);
                 }),
      panel_(panelAround(), [this](QPainter& painter) { paintPanel(painter); }),
      // In the primary colour, drawn at the opacity of its fill.
      cap_(capAround().adjusted(-1, -1, 1, 1),
           [this](QPainter& painter) { Panel::fillCapsule(painter, capAround(), Panel::primary(palette())); }),
      keys_(capAround().adjusted(-2, -2, 2, 2), [this](QPainter& painter) { paintKeys(painter); }) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

int PanelScene::pieceBuilds() const {
  return sun_.builds() + accentSun_.builds() + panel_.builds() + cap_.builds() + keys_.builds();
}

PanelScene::Look PanelScene::look(double open) {
  // Halfway, at 0.5, the panel has scale 0.8 and opacity 0.5, and the key cap has fill 0.105 and
  // scale 1.05.
  return {mix(0.6, 1, open), mix(0, 1, open), mix(0.06, 0.15, open), mix(1, 1.1, open), open};
}

QRegion PanelScene::movingArea(double open) const {
  const Look now = look(open);
  const QPointF sun = stripSymbolCentres(width())[1];
  QRegion area = around(QRectF(sun - QPointF(stripPoints, stripPoints), QSizeF(2 * stripPoints, 2 * stripPoints)));
  // The panel with its shadow, grown from its top-trailing corner.
  const QPointF corner(width() - panelTrailing, stripHeight + panelTop);
  // The 6 extra is the shadow's reach, scaled along with the panel. At open = 0 this gives 102 by
  // 53.34, at 1 it gives 170 by 88.9; the right edge stays on the corner, so growth goes left and
  // down.
  const QSizeF panel = QSizeF(panelWidth, panelHeight() + 6) * now.panelScale;
  area |= around(QRectF(corner - QPointF(panel.width(), 0), panel));
  const QSizeF cap = keyCap();
  const QPointF capCentre(keyInset + cap.width() / 2, height() - keyInset - cap.height() / 2);
  const QSizeF grown = cap * now.keyScale;
  return area | around(QRectF(capCentre - QPointF(grown.width() / 2, grown.height() / 2), grown));
}

void PanelScene::paintStill(QPainter& painter) {
  const QColor primary = Panel::primary(palette());
  // The menu-bar strip, its symbols and clock at the trailing end; the sun is drawn with what moves.
  const QRectF strip(0, 0, width(), stripHeight);
  painter.fillRect(strip, Panel::withOpacity(primary, 0.08));
  const QFont stripFont = Panel::systemFont(stripPoints, QFont::Medium);
  painter.setFont(stripFont);
  const double clockWidth = QFontMetricsF(stripFont).horizontalAdvance(clock);
  painter.setPen(primary);
  painter.drawText(QRectF(strip.right() - stripPad - clockWidth, 0, clockWidth, stripHeight), Qt::AlignCenter, clock);
  const auto centres = stripSymbolCentres(width());
  Symbols::paint(painter, "battery.75percent", centres[0], stripPoints, primary, QFont::Medium);
  Symbols::paint(painter, "wifi", centres[2], stripPoints, primary, QFont::Medium);
}

void PanelScene::paintScene(QPainter& painter) {
  const Look now = look(flag());
  const double ratio = paintRatio(painter, *this);
  const QRectF all(rect());
  painter.save();
  // The sun turns to the accent colour: the accent one shows over the primary one.
  const QPointF sun = stripSymbolCentres(width())[1];
  // The primary sun stays at full opacity under the accent one until the change is complete.
  // Fading both at once would let the strip show through halfway. It has to come before
  // setOpacity(), which would otherwise fade it too.
  if (now.sunAccent < 1) sun_.draw(painter, *this, sun, 1, ratio, true);
  if (now.sunAccent > 0) {
    painter.setOpacity(now.sunAccent);
    accentSun_.draw(painter, *this, sun, 1, ratio, true);
  }

  // The drop-down panel, grown from its top-trailing corner while it fades in.
  if (now.panelOpacity > 0) {
    painter.setOpacity(now.panelOpacity);
    // The picture spans x from -170 to 0 and starts at y = 0, so scaling about its origin keeps
    // the top-trailing corner in place.
    panel_.draw(painter, *this, QPointF(all.right() - panelTrailing, stripHeight + panelTop), now.panelScale, ratio,
                atRest());
  }

  // The shortcut's key cap in the bottom-leading corner.
  const QSizeF cap = keyCap();
  const QPointF capCentre(keyInset + cap.width() / 2, all.bottom() - keyInset - cap.height() / 2);
  // Capsule and keys are separate pictures because only the capsule is faint: the keys are drawn
  // at full opacity over it. The opacity is set before each draw, as the one left by the panel or
  // the sun would otherwise carry over.
  painter.setOpacity(now.keyFill);
  cap_.draw(painter, *this, capCentre, now.keyScale, ratio, atRest());
  painter.setOpacity(1);
  keys_.draw(painter, *this, capCentre, now.keyScale, ratio, atRest());
  painter.restore();
}

void PanelScene::paintPanel(QPainter& painter) const {
  const QColor primary = Panel::primary(palette());
  const double rowHeight = stripPoints * 1.3;
  const QRectF panel(-panelWidth, 0, panelWidth, panelHeight());
  QPainterPath shape;
  shape.addRoundedRect(panel, panelRadius, panelRadius);
  // Three copies, moved down by 6, 5 and 4, each with an alpha of 12 out of 255. Below the panel
  // they overlap, so the shadow is darkest next to the edge and thins out to one layer at the end.
  // The panel is filled afterwards and covers the rest.
  for (int i = 3; i >= 1; --i)  // a soft shadow, 3 down
    painter.fillPath(shape.translated(0, 3 + i), QColor(0, 0, 0, int(0.05 * 255)));
  painter.fillPath(shape, palette().color(QPalette::Window));
  for (int row = 0; row < 3; ++row) {
    const double top = panelPad + row * (rowHeight + rowSpacing);
    const double centreY = top + rowHeight / 2;
    Symbols::paint(painter, row == 0 ? "laptopcomputer" : "display", QPointF(panel.left() + panelPad + rowHeight / 2, centreY),
                   stripPoints, primary);
    // With the numbers above the track starts at -170 + 12 + 14.3 + 6 = -137.7 and ends at -12,
    // which makes it 125.7 long. The widest entry of barWidths, 88, fits in it; a value above
    // 125.7 would run past the track.
    const double trackLeft = panel.left() + panelPad + rowHeight + rowGap;
    const QRectF track(trackLeft, centreY - barHeight / 2, panel.right() - panelPad - trackLeft, barHeight);
    Panel::fillCapsule(painter, track, Panel::withOpacity(primary, 0.15));
    Panel::fillCapsule(painter, QRectF(track.topLeft(), QSizeF(barWidths[std::size_t(row)], barHeight)), Panel::accent());
  }
}

void PanelScene::paintKeys(QPainter& painter) const {
  painter.setFont(keyFont());
  painter.setPen(Panel::primary(palette()));
  painter.drawText(capAround(), Qt::AlignCenter, keys);
}

}  // namespace tarnivox
