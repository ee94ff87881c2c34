#include "Features/VirtualScreens/SizeScene.hpp"

#include <QPainter>

#include "Features/VirtualScreens/VirtualScreenArt.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {
constexpr double pointsPerPixel = 60.0 / 1280;
constexpr double sizePoints = 11;
constexpr double hiDPIPoints = 9;
constexpr double lineGap = 1;
const Motion change = Motion::spring(0.45, 0.75);
}  // namespace

SizeScene::SizeScene(Preset preset, QWidget* parent)
    : QWidget(parent), preset_(preset), width_([this] { update(); }, previewSize(preset).width()),
      height_([this] { update(); }, previewSize(preset).height()) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSizeF SizeScene::previewSize(const Preset& preset) {
  const double width = pointsPerPixel * preset.width;
  return {width, preset.width > 0 ? preset.height * width / preset.width : 0};
}

void SizeScene::setPreset(const Preset& preset, bool animated) {
  if (preset == preset_) return;
  preset_ = preset;
  const QSizeF size = previewSize(preset);
  if (animated) {
    width_.animateTo(size.width(), change);
    height_.animateTo(size.height(), change);
  } else {
    width_.jumpTo(size.width());
    height_.jumpTo(size.height());
  }
  update();
}

void SizeScene::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = QRectF(rect()).center();
  VirtualScreenArt::paintGhostScreen(painter, centre, shownSize(), palette());

  const QFont sizeFont = Panel::systemFont(sizePoints, QFont::DemiBold);
  const QFont hiDPIFont = Panel::systemFont(hiDPIPoints, QFont::Medium);
  const QFontMetricsF sizeMetrics(sizeFont);
  const QFontMetricsF hiDPIMetrics(hiDPIFont);
  const double total = sizeMetrics.height() + (preset_.hiDPI ? lineGap + hiDPIMetrics.height() : 0);
  double top = centre.y() - total / 2;
  painter.setFont(sizeFont);
  painter.setPen(Panel::primary(palette()));
  const QString size = QStringLiteral("%1×%2").arg(preset_.width).arg(preset_.height);
  painter.drawText(QRectF(0, top, width(), sizeMetrics.height()), Qt::AlignHCenter | Qt::AlignVCenter, size);
  if (preset_.hiDPI) {
    top += sizeMetrics.height() + lineGap;
    painter.setFont(hiDPIFont);
    painter.setPen(Panel::secondary(palette()));
    painter.drawText(QRectF(0, top, width(), hiDPIMetrics.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("HiDPI"));
  }
}

}  // namespace tarnivox
