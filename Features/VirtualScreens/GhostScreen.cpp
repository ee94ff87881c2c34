/*
 * Paints a screen's outline about the widget's centre; the setters ask for a repaint only when the
 * value differs.
 */
#include "Features/VirtualScreens/GhostScreen.hpp"

#include <QPainter>

#include "Features/VirtualScreens/VirtualScreenArt.hpp"

namespace tarnivox {

GhostScreen::GhostScreen(QSizeF size, QWidget* parent) : QWidget(parent), size_(size) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GhostScreen::setScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  update();
}

void GhostScreen::setOpacity(double opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  update();
}

void GhostScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setOpacity(opacity_);
  const QPointF centre = QRectF(rect()).center();
  // The origin moves to the centre before scaling, so the outline grows evenly around it and is
  // drawn at (0, 0).
  painter.translate(centre);
  painter.scale(scale_, scale_);
  VirtualScreenArt::paintGhostScreen(painter, QPointF(0, 0), size_, palette());
}

}  // namespace tarnivox
