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

double valueChipHeight() { return QFontMetricsF(Panel::systemFont(valueChipPoints, QFont::Medium)).height() + 2 * valueChipPadY; }
}  // namespace

SlidersScene::SlidersScene(double high, QWidget* parent) : TourScene(high, parent) {
  setFixedSize(int(sceneWidth), int(std::ceil(3 * (rowHeight + sliderRowSpacing) + valueChipHeight())));
}

SlidersScene::Look SlidersScene::look(double high) {
  return {{mix(0.35, 0.8, high), mix(0.7, 0.55, high), mix(0.6, 0.4, high)}, high};
}

QRectF SlidersScene::track(int row) const {
  const double centreY = row * (rowHeight + sliderRowSpacing) + rowHeight / 2;
  return {symbolColumn + gap, centreY - trackHeight / 2, sceneWidth - symbolColumn - gap, trackHeight};
}

QRectF SlidersScene::fill(int row) const {
  const QRectF whole = track(row);
  return {whole.topLeft(), QSizeF(whole.width() * look(flag()).fractions[std::size_t(row)], whole.height())};
}

void SlidersScene::paintScene(QPainter& painter) {
  const QColor primary = Panel::primary(palette());
  for (int row = 0; row < 3; ++row) {
    const QRectF whole = track(row);
    Symbols::paint(painter, symbols[row], QPointF(symbolColumn / 2, whole.center().y()), symbolPoints, primary);
    Panel::fillCapsule(painter, whole, Panel::withOpacity(primary, 0.12));
    Panel::fillCapsule(painter, fill(row), Panel::accent());
  }
  const QFont font = Panel::systemFont(valueChipPoints, QFont::Medium);
  const QFontMetricsF metrics(font);
  painter.setFont(font);
  const QColor neutral = Panel::withOpacity(primary, 0.08);
  double x = 0;
  const double top = 3 * (rowHeight + sliderRowSpacing);
  for (const QString& text : {QStringLiteral("1920×1080"), QStringLiteral("2560×1440"), QStringLiteral("HiDPI")}) {
    const QRectF chip(x, top, metrics.horizontalAdvance(text) + 2 * valueChipPadX, valueChipHeight());
    const bool chosen = text == QStringLiteral("2560×1440");
    Panel::fillCapsule(painter, chip,
                       chosen ? Panel::blend(neutral, Panel::withOpacity(Panel::accent(), 0.3), look(flag()).chosenChip)
                              : neutral);
    painter.setPen(primary);
    painter.drawText(chip, Qt::AlignCenter, text);
    x = chip.right() + valueChipSpacing;
  }
}

}  // namespace tarnivox
