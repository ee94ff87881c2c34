/*
 * Draws three slider rows and, below them, a line of value chips whose middle one becomes
 * highlighted. track() and valueChip() give the fixed geometry, and look() turns one value into
 * how far each slider is filled and how strongly the chip is marked. paintStill() draws the
 * symbols, empty tracks and outer chips; paintScene() adds the accent fills and the middle chip,
 * so it relies on the tracks already lying underneath.
 */
#include "Screens/MainWindow/Tour/SlidersScene.hpp"

#include <cmath>

#include <QPainter>

#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {
constexpr double rowHeight = 18;
constexpr double sliderRowSpacing = 14;
constexpr double trackHeight = 6;
constexpr double symbolPoints = 13;
constexpr double valueChipPoints = 11;
constexpr double valueChipPadX = 9;
constexpr double valueChipPadY = 4;
constexpr double valueChipSpacing = 6;
constexpr const char* symbols[] = {"sun.max.fill", "circle.lefthalf.filled", "speaker.wave.2.fill"};

// The value chips, left to right; the middle one becomes the chosen one.
const QString valueChips[] = {QStringLiteral("1920×1080"), QStringLiteral("2560×1440"), QStringLiteral("HiDPI")};

QFont valueChipFont() { return Panel::systemFont(valueChipPoints, QFont::Medium); }
double valueChipHeight() { return QFontMetricsF(valueChipFont()).height() + 2 * valueChipPadY; }
}  // namespace

SlidersScene::SlidersScene(double high, QWidget* parent) : TourScene(high, parent) {
  setFixedSize(int(sceneWidth), int(std::ceil(3 * (rowHeight + sliderRowSpacing) + valueChipHeight())));
}

SlidersScene::Look SlidersScene::look(double high) {
  // The first slider rises while the other two fall; halfway, at 0.5, they stand at 0.575, 0.625
  // and 0.5 of their tracks.
  return {{mix(0.35, 0.8, high), mix(0.7, 0.55, high), mix(0.6, 0.4, high)}, high};
}

QRectF SlidersScene::track(int row) const {
  // Rows repeat every 18 + 14 = 32, so the centres lie at 9, 41 and 73, and the chips start at 96.
  const double centreY = row * (rowHeight + sliderRowSpacing) + rowHeight / 2;
  return {symbolColumn + gap, centreY - trackHeight / 2, sceneWidth - symbolColumn - gap, trackHeight};
}

QRectF SlidersScene::fill(int row) const { return filled(row, flag()); }

QRectF SlidersScene::filled(int row, double high) const {
  const QRectF whole = track(row);
  return {whole.topLeft(), QSizeF(whole.width() * look(high).fractions[std::size_t(row)], whole.height())};
}

QRegion SlidersScene::movingArea(double high) const {
  // Covers the fills at this one value only. As the second and third shrink when high grows, the
  // area for a higher value does not reach the ends of the fills drawn at a lower one.
  QRegion area = around(valueChip(1));
  for (int row = 0; row < 3; ++row) area |= around(filled(row, high));
  return area;
}

QRectF SlidersScene::valueChip(int index) {
  const QFontMetricsF metrics(valueChipFont());
  double x = 0;
  // The index must be 0, 1 or 2, since the loop ends only on a match. The chips before it are
  // measured to find where it starts.
  for (int i = 0;; ++i) {
    const QRectF chip(x, 3 * (rowHeight + sliderRowSpacing), metrics.horizontalAdvance(valueChips[i]) + 2 * valueChipPadX,
                      valueChipHeight());
    if (i == index) return chip;
    x = chip.right() + valueChipSpacing;
  }
}

void SlidersScene::paintStill(QPainter& painter) {
  const QColor primary = Panel::primary(palette());
  for (int row = 0; row < 3; ++row) {
    const QRectF whole = track(row);
    Symbols::paint(painter, symbols[row], QPointF(symbolColumn / 2, whole.center().y()), symbolPoints, primary);
    Panel::fillCapsule(painter, whole, Panel::withOpacity(primary, 0.12));
  }
  // The chips but the chosen one, which is drawn with what moves.
  painter.setFont(valueChipFont());
  painter.setPen(primary);
  for (const int index : {0, 2}) {
    const QRectF chip = valueChip(index);
    Panel::fillCapsule(painter, chip, Panel::withOpacity(primary, 0.08));
    painter.drawText(chip, Qt::AlignCenter, valueChips[index]);
  }
}

void SlidersScene::paintScene(QPainter& painter) {
  for (int row = 0; row < 3; ++row) Panel::fillCapsule(painter, fill(row), Panel::accent());
  const QColor primary = Panel::primary(palette());
  const QRectF chip = valueChip(1);
  // At 0 the background equals that of the outer chips, so the middle one does not stand out until
  // the value rises. Its text stays in the primary colour throughout.
  Panel::fillCapsule(painter, chip,
                     Panel::blend(Panel::withOpacity(primary, 0.08), Panel::withOpacity(Panel::accent(), 0.3),
                                  look(flag()).chosenChip));
  painter.setFont(valueChipFont());
  painter.setPen(primary);
  painter.drawText(chip, Qt::AlignCenter, valueChips[1]);
}

}  // namespace tarnivox
