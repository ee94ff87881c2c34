/*
 * Draws a chevron for the button's checked state, which is the expanded state itself. Each change
 * of it refreshes the texts and repaints before expandedChanged goes out.
 */
#include "Shared/Controls/PanelDisclosureButton.hpp"

#include <QPainter>

#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

PanelDisclosureButton::PanelDisclosureButton(QWidget* parent) : LiteralButton(parent) {
  // Needed for setExpanded to work: setChecked does nothing on a button that isn't checkable.
  setCheckable(true);
  setFixedSize(sizeHint());
  usePointingHandWhileEnabled(*this);
  describe();
  // Toggled comes only with a real change, so setting the current state again emits nothing.
  connect(this, &QAbstractButton::toggled, this, [this](bool expanded) {
    describe();
    emit expandedChanged(expanded);
  });
}

void PanelDisclosureButton::describe() {
  const QString text = isExpanded() ? QStringLiteral("Свернуть") : QStringLiteral("Подробнее");
  setToolTip(text);
  setAccessibleName(text);
  update();
}

void PanelDisclosureButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Symbols::paint(painter, isExpanded() ? "chevron.up" : "chevron.down", QRectF(rect()).center(), 10,
                 Panel::secondary(palette()), QFont::Bold);
}

}  // namespace tarnivox
