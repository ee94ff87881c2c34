#include "Screens/MainWindow/Tour/RememberScene.hpp"

#include <cmath>

#include <QPainter>

#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {
constexpr double spacing = 18;
constexpr double linkPoints = 22;
constexpr double linkWidth = 26;
constexpr double starPoints = 12;
constexpr double starTop = 12;
constexpr double starTrailing = 6;
constexpr double badgeDrop = 44;
constexpr double badgePoints = 11;
constexpr double badgePadX = 10;
constexpr double badgePadY = 4;
constexpr double badgeLabelGap = 4;
constexpr double badgeMargin = 48;  // above and below the row, for the badge
constexpr double rowWidth = 130 + spacing + linkWidth + spacing + 160;

QSizeF badgeSize() {
  const QFontMetricsF metrics(Panel::systemFont(badgePoints, QFont::Medium));
  return {badgePoints * 1.2 + badgeLabelGap + metrics.horizontalAdvance(RememberScene::badgeText) + 2 * badgePadX,
          metrics.height() + 2 * badgePadY};
}
}  // namespace

RememberScene::RememberScene(double restored, QWidget* parent) : TourScene(restored, parent) {
  setFixedSize(int(std::ceil(rowWidth)), int(std::ceil(display.height() + 2 * badgeMargin)));
}

RememberScene::Look RememberScene::look(double restored) { return {mix(0.35, 1, restored), restored, restored, restored}; }

QRegion RememberScene::movingArea(double) const {
  // The link, the display and its star, and the badge: all but the laptop.
  const double middle = badgeMargin + display.height() / 2;
  const QPointF linkCentre(laptop.width() + spacing + linkWidth / 2, middle);
  const QRectF link(linkCentre - QPointF(linkPoints, linkPoints), QSizeF(2 * linkPoints, 2 * linkPoints));
  const QRectF screen(QPointF(rowWidth - display.width(), badgeMargin), display);
  const QSizeF size = badgeSize();
  const double bottom = badgeMargin + display.height() + badgeDrop;
  return around(link) | around(screen) | around(QRectF(QPointF(rowWidth / 2 - size.width() / 2, bottom - size.height()), size));
}

void RememberScene::paintStill(QPainter& painter) {
  const double middle = badgeMargin + display.height() / 2;
  ScreenArt::paint(painter, QRectF(QPointF(0, middle - laptop.height() / 2), laptop), QStringLiteral("laptopcomputer"));
}

void RememberScene::paintScene(QPainter& painter) {
  const Look now = look(flag());
  const double middle = badgeMargin + display.height() / 2;
  const QPointF linkCentre(laptop.width() + spacing + linkWidth / 2, middle);
  painter.save();
  painter.setOpacity(1 - now.wholeLink);
  Symbols::paint(painter, "rectangle.on.rectangle.slash", linkCentre, linkPoints, Panel::secondary(palette()));
  painter.setOpacity(now.wholeLink);
  Symbols::paint(painter, "rectangle.on.rectangle", linkCentre, linkPoints, Panel::accent());
  painter.restore();

  const QRectF screen(QPointF(rowWidth - display.width(), badgeMargin), display);
  painter.save();
  painter.setOpacity(now.displayOpacity);
  ScreenArt::paint(painter, screen, QStringLiteral("display"));
  painter.restore();
  painter.save();
  painter.setOpacity(now.starOpacity);
  Symbols::paint(painter, "star.fill",
                 QPointF(screen.right() - starTrailing - starPoints / 2, screen.top() + starTop + starPoints / 2),
                 starPoints, Panel::yellow());
  painter.restore();

  // The badge under the screens: symbol and text on a faint capsule.
  const QFont font = Panel::systemFont(badgePoints, QFont::Medium);
  const double symbolWidth = badgePoints * 1.2;
  const QSizeF size = badgeSize();
  const double bottom = badgeMargin + display.height() + badgeDrop;
  const QRectF badge(QPointF(rowWidth / 2 - size.width() / 2, bottom - size.height()), size);
  painter.save();
  painter.setOpacity(now.badgeOpacity);
  const QColor primary = Panel::primary(palette());
  Panel::fillCapsule(painter, badge, Panel::withOpacity(primary, 0.08));
  Symbols::paint(painter, "clock.arrow.circlepath", QPointF(badge.left() + badgePadX + symbolWidth / 2, badge.center().y()),
                 badgePoints, primary, QFont::Medium);
  painter.setFont(font);
  painter.setPen(primary);
  painter.drawText(badge.adjusted(badgePadX + symbolWidth + badgeLabelGap, 0, -badgePadX, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   badgeText);
  painter.restore();
}

}  // namespace tarnivox
