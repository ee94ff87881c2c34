/*
 * Draws a laptop that stands still and a display with a hand on it, which travel together to the
 * display's place beside the laptop. One value goes through look(), which turns it into both
 * offsets: painting takes it from flag(), movingArea() from its argument. Positions derive from
 * restingDisplay(), so laptop, display and hand stay in step when a size or the margin changes.
 */
#include "Screens/MainWindow/Tour/DeskScene.hpp"

#include <cmath>

#include <QPainter>

#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {
constexpr double handPoints = 20;
}  // namespace

DeskScene::DeskScene(double moved, QWidget* parent)
    : TourScene(moved, parent),
      display_(displayPiece(display)),
      hand_(symbolBox(handPoints), [this](QPainter& painter) {
        Symbols::paint(painter, "hand.point.up.left.fill", QPointF(0, 0), handPoints, Panel::primary(palette()));
      }) {
  setFixedSize(int(std::ceil(laptop.width() + spacing + display.width() + 2 * margin.width())),
               int(std::ceil(display.height() + 2 * margin.height())));
}

DeskScene::Look DeskScene::look(double moved) {
  // The hand's offset minus the display's is (-20, 30) at both ends, so the hand keeps its grip:
  // its centre stays 30 left of the display's right edge and 40 below its top.
  return {QPointF(mix(60, 0, moved), mix(-40, 0, moved)), QPointF(mix(40, -20, moved), mix(-10, 30, moved))};
}

QRectF DeskScene::restingDisplay() const {
  return {margin.width() + laptop.width() + spacing, margin.height(), display.width(), display.height()};
}

QRectF DeskScene::drawnDisplay() const { return restingDisplay().translated(look(flag()).displayOffset); }

QPointF DeskScene::handCentre() const {
  // The hand's frame sits in the resting place's top-trailing corner, then moves by its offset.
  const QRectF rest = restingDisplay();
  return QPointF(rest.right() - handPoints / 2, rest.top() + handPoints / 2) + look(flag()).handOffset;
}

QRegion DeskScene::movingArea(double moved) const {
  const Look now = look(moved);
  const QRectF rest = restingDisplay();
  // Worked out again here because handCentre() reads flag(), not the value passed in.
  const QPointF hand = QPointF(rest.right() - handPoints / 2, rest.top() + handPoints / 2) + now.handOffset;
  return around(rest.translated(now.displayOffset)) |
         around(QRectF(hand - QPointF(handPoints, handPoints), QSizeF(2 * handPoints, 2 * handPoints)));
}

void DeskScene::paintStill(QPainter& painter) {
  const QRectF rest = restingDisplay();
  ScreenArt::paint(painter, QRectF(QPointF(margin.width(), rest.bottom() - laptop.height()), laptop),
                   QStringLiteral("laptopcomputer"));
}

void DeskScene::paintScene(QPainter& painter) {
  const double ratio = paintRatio(painter, *this);
  display_.draw(painter, *this, drawnDisplay().topLeft(), 1, ratio, atRest());
  hand_.draw(painter, *this, handCentre(), 1, ratio, atRest());
}

}  // namespace tarnivox
