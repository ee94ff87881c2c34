/*
 * Paints a pulsing record symbol from two kept pictures, one of what lies behind the widget and
 * one of the symbol. The scene loop supplies a value and asks for a repaint; `paintEvent` turns
 * that value into an opacity and lays the symbol over the backdrop.
 */
#include "Features/Studio/RecordingArt.hpp"

#include <chrono>

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include "Shared/Animation/SceneLoop.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

using namespace std::chrono_literals;

constexpr double recordPoints = 44;
// Fading down and back up, over and over.
const SceneLoop::Timing pulseTiming{0ms, Motion::easeInOut(0.7), 0ms, Motion::easeInOut(0.7)};
constexpr double pulseDepth = 0.5;

}  // namespace

RecordingArt::RecordingArt(bool animates, QWidget* parent)
    : QWidget(parent),
      symbol_(QRectF(-recordPoints / 2, -recordPoints / 2, recordPoints, recordPoints).adjusted(-2, -2, 2, 2),
              [](QPainter& painter) {
                Symbols::paint(painter, "record.circle", QPointF(0, 0), recordPoints, Panel::red(), QFont::Light);
              }) {
  setFixedSize(fixedSize);
  // A frame repaints the symbol alone, over a picture of what lies behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  pulse_ = new SceneLoop(*this, pulseTiming, animates, [this](double) { update(); });
}

// A pulse value of 1 gives full strength, 0.5 gives 0.75 and 0 gives 0.5.
double RecordingArt::opacity() const { return 1 - pulseDepth * (1 - pulse_->value()); }

void RecordingArt::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const double ratio = paintRatio(painter, *this);
  const QPixmap& behind = backdrop_.picture(*this, ratio);
  const QPointF centre = QRectF(rect()).center();
  paintInBands(painter, event->rect(), ratio, [&](QPainter& band) {
    // The widget is declared opaque, so Qt clears nothing beforehand. The backdrop has to cover
    // the area at full opacity before the symbol's opacity is set, or earlier frames would show
    // through.
    band.drawPixmap(0, 0, behind);
    band.setOpacity(opacity());
    symbol_.draw(band, *this, centre, 1, ratio, true);
  });
}

void RecordingArt::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    // Both pictures hold colours of the old palette or style, so they are dropped here.
    backdrop_.reset();
    symbol_.reset();
  }
}

}  // namespace tarnivox
