/*
 * Draws a checkable button as a capsule track with a round knob. One stored track size feeds both
 * the size hint and the painting, and each paint reads the checked and enabled state afresh, so
 * there is no second on/off value to keep in step.
 */
#include "Shared/Controls/PanelSwitch.hpp"

#include <QPainter>

#include "Shared/Controls/FocusRing.hpp"
#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

PanelSwitch::PanelSwitch(const QString& title, QWidget* parent)
    : PanelSwitch(title, QSizeF(trackWidth, trackHeight), parent) {}

PanelSwitch::PanelSwitch(const QString& title, QSizeF track, QWidget* parent) : LiteralButton(parent), track_(track) {
  setCheckable(true);
  setAccessibleName(title);
  FocusRing::setShape(*this, FocusRing::Shape::capsule);
  usePointingHandWhileEnabled(*this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PanelSwitch::sizeHint() const { return track_.toSize(); }

// The whole rectangle takes the click, the corners outside the rounded track included.
bool PanelSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void PanelSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Centred, so a widget made larger than the track keeps it at its own size in the middle.
  const QRectF track((width() - track_.width()) / 2, (height() - track_.height()) / 2, track_.width(), track_.height());
  const QColor trackColour = isChecked() ? Panel::accent() : Panel::withOpacity(Panel::secondary(palette()), offOpacity);
  Panel::fillCapsule(painter, track, isEnabled() ? trackColour : Panel::withOpacity(trackColour, disabledOpacity));
  const double knob = track_.height() - 2 * knobInset;
  // With the default 26 by 15 track the knob is 15 - 2 * 1.5 = 12 wide; it starts at 1.5 when off
  // and at 26 - 1.5 - 12 = 12.5 when on.
  const double x = isChecked() ? track.right() - knobInset - knob : track.left() + knobInset;
  painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(x, track.top() + knobInset, knob, knob));
}

}  // namespace tarnivox
