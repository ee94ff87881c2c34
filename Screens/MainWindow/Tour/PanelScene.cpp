#include "Screens/MainWindow/Tour/PanelScene.hpp"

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
}  // namespace

PanelScene::Look PanelScene::look(double open) {
  return {mix(0.6, 1, open), mix(0, 1, open), mix(0.06, 0.15, open), mix(1, 1.1, open), open};
}

void PanelScene::paintScene(QPainter& painter) {
  const Look now = look(flag());
  const QColor primary = Panel::primary(palette());
  const QRectF all(rect());

  // The menu-bar strip, its symbols and clock at the trailing end.
  const QRectF strip(0, 0, all.width(), stripHeight);
  painter.fillRect(strip, Panel::withOpacity(primary, 0.08));
  const QFont stripFont = Panel::systemFont(stripPoints, QFont::Medium);
  painter.setFont(stripFont);
  const QString clock = QStringLiteral("12:00");
  const double clockWidth = QFontMetricsF(stripFont).horizontalAdvance(clock);
  double x = strip.right() - stripPad - clockWidth;
  painter.setPen(primary);
  painter.drawText(QRectF(x, 0, clockWidth, stripHeight), Qt::AlignCenter, clock);
  const double symbolWidth = stripPoints * 1.3;
  const QColor sun = Panel::blend(primary, Panel::accent(), now.sunAccent);
  const std::pair<const char*, QColor> symbols[] = {
      {"battery.75percent", primary}, {"sun.max.fill", sun}, {"wifi", primary}};
  for (const auto& [name, colour] : symbols) {
    x -= stripSpacing + symbolWidth;
    Symbols::paint(painter, name, QPointF(x + symbolWidth / 2, stripHeight / 2), stripPoints, colour, QFont::Medium);
  }

  // The drop-down panel, hanging from its top-trailing corner.
  const double rowHeight = stripPoints * 1.3;
  const double panelHeight = 2 * panelPad + 3 * rowHeight + 2 * rowSpacing;
  const QPointF corner(all.right() - panelTrailing, stripHeight + panelTop);
  painter.save();
  painter.translate(corner);
  painter.scale(now.panelScale, now.panelScale);
  painter.setOpacity(now.panelOpacity);
  const QRectF panel(-panelWidth, 0, panelWidth, panelHeight);
  QPainterPath shape;
  shape.addRoundedRect(panel, panelRadius, panelRadius);
  for (int i = 3; i >= 1; --i)  // a soft shadow, 3 down
    painter.fillPath(shape.translated(0, 3 + i), QColor(0, 0, 0, int(0.05 * 255)));
  painter.fillPath(shape, palette().color(QPalette::Window));
  for (int row = 0; row < 3; ++row) {
    const double top = panelPad + row * (rowHeight + rowSpacing);
    const double centreY = top + rowHeight / 2;
    Symbols::paint(painter, row == 0 ? "laptopcomputer" : "display", QPointF(panel.left() + panelPad + rowHeight / 2, centreY),
                   stripPoints, primary);
    const double trackLeft = panel.left() + panelPad + rowHeight + rowGap;
    const QRectF track(trackLeft, centreY - barHeight / 2, panel.right() - panelPad - trackLeft, barHeight);
    Panel::fillCapsule(painter, track, Panel::withOpacity(primary, 0.15));
    Panel::fillCapsule(painter, QRectF(track.topLeft(), QSizeF(barWidths[std::size_t(row)], barHeight)), Panel::accent());
  }
  painter.restore();

  // The shortcut's key cap in the bottom-leading corner.
  const QFont keyFont = Panel::systemFont(keyPoints, QFont::DemiBold);
  const QString keys = QStringLiteral("⌥⌘D");
  const QFontMetricsF metrics(keyFont);
  const QSizeF cap(metrics.horizontalAdvance(keys) + 2 * keyPadX, metrics.height() + 2 * keyPadY);
  const QPointF capCentre(keyInset + cap.width() / 2, all.bottom() - keyInset - cap.height() / 2);
  painter.save();
  painter.translate(capCentre);
  painter.scale(now.keyScale, now.keyScale);
  const QRectF capRect(QPointF(-cap.width() / 2, -cap.height() / 2), cap);
  Panel::fillCapsule(painter, capRect, Panel::withOpacity(primary, now.keyFill));
  painter.setFont(keyFont);
  painter.setPen(primary);
  painter.drawText(capRect, Qt::AlignCenter, keys);
  painter.restore();
}

}  // namespace tarnivox
