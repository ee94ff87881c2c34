#include "Shared/Controls/PanelSwitch.hpp"

#include <QPainter>

#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

PanelSwitch::PanelSwitch(const QString& title, QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setAccessibleName(title);
  usePointingHandWhileEnabled(*this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PanelSwitch::sizeHint() const { return QSize(int(trackWidth), int(trackHeight)); }

bool PanelSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void PanelSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track((width() - trackWidth) / 2, (height() - trackHeight) / 2, trackWidth, trackHeight);
  const QColor trackColour = isChecked() ? Panel::accent() : Panel::withOpacity(Panel::secondary(palette()), offOpacity);
  Panel::fillCapsule(painter, track, isEnabled() ? trackColour : Panel::withOpacity(trackColour, disabledOpacity));
  const double knob = trackHeight - 2 * knobInset;
  const double x = isChecked() ? track.right() - knobInset - knob : track.left() + knobInset;
  painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(x, track.top() + knobInset, knob, knob));
}

}  // namespace tarnivox
