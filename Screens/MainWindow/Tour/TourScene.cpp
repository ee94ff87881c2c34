#include "Screens/MainWindow/Tour/TourScene.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>

#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {
constexpr double screenRadius = 8;
constexpr double menuBarHeight = 7;
constexpr double screenSymbolPoints = 22;
}  // namespace

TourScene::TourScene(double flag, QWidget* parent) : QWidget(parent), flag_(std::clamp(flag, 0.0, 1.0)) {
  // A frame repaints the scene alone, over what lies behind it as a picture made once.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TourScene::setFlag(double flag) {
  if (flag == flag_) return;
  const QRegion before = movingArea(flag_);
  flag_ = flag;
  update((before | movingArea(flag_)) & rect());
}

const QPixmap& TourScene::stillPicture(double ratio) {
  const QPixmap& behind = backdrop_.picture(*this, ratio);
  if (!still_.isNull() && behind.cacheKey() == stillBehind_) return still_;
  ++stillBuilds_;
  stillBehind_ = behind.cacheKey();
  still_ = behind.copy();
  still_.setDevicePixelRatio(behind.devicePixelRatio());
  QPainter painter(&still_);
  painter.setRenderHint(QPainter::Antialiasing);
  // In the same bands as a frame, so that an edge across a band's border comes out the same.
  paintInBands(painter, rect(), ratio, [&](QPainter& band) { paintStill(band); });
  return still_;
}

void TourScene::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const double ratio = paintRatio(painter, *this);
  const QPixmap& still = stillPicture(ratio);
  painter.setRenderHint(QPainter::Antialiasing);
  // In bands also for the copy: the stage's rounded mask makes it a fill of many spans.
  for (const QRect& area : event->region())
    paintInBands(painter, area, ratio, [&](QPainter& band) {
      band.drawPixmap(0, 0, still);
      paintScene(band);
    });
}

void TourScene::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The backdrop is made again, and the still picture with it.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) backdrop_.reset();
}

ScreenArt::ScreenArt(double width, double height, QString symbol, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)) {
  setFixedSize(int(std::lround(width)), int(std::lround(height)));
}

PiecePicture TourScene::displayPiece(QSizeF size, double opacity) {
  const QRectF screen(QPointF(0, 0), size);
  return PiecePicture(screen.adjusted(-1, -1, 1, 1), [screen, opacity](QPainter& painter) {
    painter.setOpacity(opacity);
    ScreenArt::paint(painter, screen, QStringLiteral("display"));
  });
}

void ScreenArt::paint(QPainter& painter, const QRectF& rect, const QString& symbol) {
  painter.save();
  QPainterPath shape;
  shape.addRoundedRect(rect, screenRadius, screenRadius);
  painter.setClipPath(shape, Qt::IntersectClip);
  QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
  gradient.setColorAt(0, Panel::withOpacity(Panel::accent(), 0.9));
  gradient.setColorAt(1, Panel::withOpacity(Panel::purple(), 0.75));
  painter.fillPath(shape, gradient);
  painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), menuBarHeight), Panel::withOpacity(Qt::white, 0.55));
  Symbols::paint(painter, symbol.toStdString(), rect.center(), screenSymbolPoints, Qt::white);
  painter.restore();
}

void ScreenArt::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paint(painter, QRectF(rect()), symbol_);
}

}  // namespace tarnivox
