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

QRectF badgeAround() {
  const QSizeF size = badgeSize();
  return {QPointF(-size.width() / 2, -size.height()), size};
}
}  // namespace

RememberScene::RememberScene(double restored, QWidget* parent)
    : TourScene(restored, parent),
      brokenLink_(symbolBox(linkPoints),
                  [this](QPainter& painter) {
                    Symbols::paint(painter, "rectangle.on.rectangle.slash", QPointF(0, 0), linkPoints,
                                   Panel::secondary(palette()));
                  }),
      wholeLink_(symbolBox(linkPoints),
                 [](QPainter& painter) {
                   Symbols::paint(painter, "rectangle.on.rectangle", QPointF(0, 0), linkPoints, Panel::accent());
                 }),
      // Faded, each of the display's layers is drawn at the opacity, the menu bar and the symbol
      // over the screen showing it through.
      fadedDisplay_(displayPiece(display, look(0).displayOpacity)),
      display_(displayPiece(display)),
      star_(symbolBox(starPoints),
            [](QPainter& painter) { Symbols::paint(painter, "star.fill", QPointF(0, 0), starPoints, Panel::yellow()); }),
      badge_(badgeAround().adjusted(-1, -1, 1, 1), [this](QPainter& painter) { paintBadge(painter); }) {
  setFixedSize(int(std::ceil(rowWidth)), int(std::ceil(display.height() + 2 * badgeMargin)));
}

int RememberScene::pieceBuilds() const {
  return brokenLink_.builds() + wholeLink_.builds() + fadedDisplay_.builds() + display_.builds() + star_.builds() +
         badge_.builds();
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

// Each piece at its opacity; one that is not there is not drawn.
void RememberScene::paintScene(QPainter& painter) {
  const Look now = look(flag());
  const double ratio = paintRatio(painter, *this);
  const auto draw = [&](PiecePicture& piece, QPointF origin, double opacity) {
    if (opacity <= 0) return;
    painter.setOpacity(opacity);
    piece.draw(painter, *this, origin, 1, ratio, true);
  };
  const double middle = badgeMargin + display.height() / 2;
  const QPointF linkCentre(laptop.width() + spacing + linkWidth / 2, middle);
  painter.save();
  draw(brokenLink_, linkCentre, 1 - now.wholeLink);
  draw(wholeLink_, linkCentre, now.wholeLink);
  const QRectF screen(QPointF(rowWidth - display.width(), badgeMargin), display);
  // The display goes from faded to full strength as the one picture shows through the other:
  // the screen's colours are those of its opacity between.
  const double strength = (now.displayOpacity - look(0).displayOpacity) / (1 - look(0).displayOpacity);
  if (strength < 1) draw(fadedDisplay_, screen.topLeft(), 1);
  draw(display_, screen.topLeft(), strength);
  draw(star_, QPointF(screen.right() - starTrailing - starPoints / 2, screen.top() + starTop + starPoints / 2),
       now.starOpacity);
  // The badge under the screens.
  draw(badge_, QPointF(rowWidth / 2, badgeMargin + display.height() + badgeDrop), now.badgeOpacity);
  painter.restore();
}

// The badge about the middle of its bottom edge: symbol and text on a faint capsule.
void RememberScene::paintBadge(QPainter& painter) const {
  const QFont font = Panel::systemFont(badgePoints, QFont::Medium);
  const double symbolWidth = badgePoints * 1.2;
  const QRectF badge = badgeAround();
  const QColor primary = Panel::primary(palette());
  Panel::fillCapsule(painter, badge, Panel::withOpacity(primary, 0.08));
  Symbols::paint(painter, "clock.arrow.circlepath", QPointF(badge.left() + badgePadX + symbolWidth / 2, badge.center().y()),
                 badgePoints, primary, QFont::Medium);
  painter.setFont(font);
  painter.setPen(primary);
  painter.drawText(badge.adjusted(badgePadX + symbolWidth + badgeLabelGap, 0, -badgePadX, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   badgeText);
}

}  // namespace tarnivox
