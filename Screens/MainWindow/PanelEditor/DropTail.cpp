/*
 * Paints a dashed capsule with a centred text, whose one changing state is whether it is targeted.
 * Its colours are worked out at paint time from that flag and the palette, so changing the flag
 * needs no more than a repaint.
 */
#include "Screens/MainWindow/PanelEditor/DropTail.hpp"

#include <QPainter>

#include "Shared/Style/Panel.hpp"

namespace tarnivox {

DropTail::DropTail(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFont(Panel::captionFont());
  setAccessibleName(text);
}

void DropTail::setTargeted(bool targeted) {
  if (targeted_ == targeted) return;
  targeted_ = targeted;
  update();
}

QColor DropTail::fill() const { return targeted_ ? Panel::withOpacity(Panel::accent(), targetedOpacity) : Qt::transparent; }

QColor DropTail::border() const {
  return Panel::withOpacity(Panel::secondary(palette()), targeted_ ? borderTargetedOpacity : borderOpacity);
}

QSize DropTail::sizeHint() const {
  return {fontMetrics().horizontalAdvance(text) + 2 * int(cornerRadius), minimumHeight};
}

void DropTail::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The 1 px pen is centred on the path: a 200x44 widget gets a 199x43 shape from (0.5, 0.5),
  // which keeps the stroke inside the edge.
  const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setBrush(fill());
  QPen dashed(border(), 1);
  dashed.setDashPattern({3, 3});
  p.setPen(dashed);
  p.drawRoundedRect(shape, cornerRadius, cornerRadius);
  p.setPen(Panel::secondary(palette()));
  p.drawText(rect(), Qt::AlignCenter, text);
}

}  // namespace tarnivox
