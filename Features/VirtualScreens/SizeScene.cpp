/*
 * Shows a screen size as an outline drawn to scale with its resolution in the middle, and a second
 * line for HiDPI presets. setPreset moves two animated values, width and height, whose changes
 * repaint the widget, while a child widget shows the numbers. sizeLine serves both the placing of
 * that child and the painting of the second line, so the two keep together.
 */
#include "Features/VirtualScreens/SizeScene.hpp"

#include <cmath>

#include <QPainter>

#include "Features/VirtualScreens/VirtualScreenArt.hpp"
#include "Shared/Controls/NumericText.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {
// 1280 pixels become 60 points, so 1920×1080 is drawn 90 wide and 50.625 high.
constexpr double pointsPerPixel = 60.0 / 1280;
constexpr double sizePoints = 11;
constexpr double hiDPIPoints = 9;
constexpr double lineGap = 1;
const Motion change = Motion::spring(0.45, 0.75);
const Motion atOnce = Motion::easeOut(0);

QString sizeLabel(const SizeScene::Preset& preset) {
  return QStringLiteral("%1×%2").arg(preset.width).arg(preset.height);
}
}  // namespace

SizeScene::SizeScene(Preset preset, QWidget* parent)
    : QWidget(parent), preset_(preset), width_([this] { update(); }, previewSize(preset).width()),
      height_([this] { update(); }, previewSize(preset).height()) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  sizeText_ = new NumericText(this);
  sizeText_->setFont(Panel::systemFont(sizePoints, QFont::DemiBold));
  sizeText_->setText(sizeLabel(preset), changes_);
  placeSizeText();
}

QSizeF SizeScene::previewSize(const Preset& preset) {
  const double width = pointsPerPixel * preset.width;
  // The height follows from the scaled width, which keeps the proportions; a width of zero gives
  // zero height instead of a division by zero.
  return {width, preset.width > 0 ? preset.height * width / preset.width : 0};
}

void SizeScene::setPreset(const Preset& preset, bool animated) {
  // The same preset again leaves a running animation alone.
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
  // Set before the text, so that it applies to this change.
  sizeText_->setMotion(animated ? change : atOnce);
  sizeText_->setText(sizeLabel(preset), ++changes_);
  // The new text may be wider or narrower, and a change of HiDPI moves the line up or down.
  placeSizeText();
  update();
}

QRectF SizeScene::sizeLine() const {
  const QFontMetricsF sizeMetrics(sizeText_->font());
  const QFontMetricsF hiDPIMetrics(Panel::systemFont(hiDPIPoints, QFont::Medium));
  // Both lines are centred as one block, so HiDPI lifts the size by half of the gap and second
  // line.
  const double total = sizeMetrics.height() + (preset_.hiDPI ? lineGap + hiDPIMetrics.height() : 0);
  return {0, QRectF(rect()).center().y() - total / 2, double(width()), sizeMetrics.height()};
}

void SizeScene::placeSizeText() {
  const QRectF line = sizeLine();
  const QSize text = sizeText_->sizeHint();
  sizeText_->setGeometry(int(std::lround(line.center().x() - text.width() / 2.0)), int(std::lround(line.top())),
                         text.width(), int(std::ceil(line.height())));
}

void SizeScene::resizeEvent(QResizeEvent*) { placeSizeText(); }

void SizeScene::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = QRectF(rect()).center();
  VirtualScreenArt::paintGhostScreen(painter, centre, shownSize(), palette());

  const QRectF line = sizeLine();
  if (preset_.hiDPI) {
    const QFont hiDPIFont = Panel::systemFont(hiDPIPoints, QFont::Medium);
    const QFontMetricsF hiDPIMetrics(hiDPIFont);
    const double top = line.bottom() + lineGap;
    painter.setFont(hiDPIFont);
    painter.setPen(Panel::secondary(palette()));
    painter.drawText(QRectF(0, top, width(), hiDPIMetrics.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("HiDPI"));
  }
}

}  // namespace tarnivox
