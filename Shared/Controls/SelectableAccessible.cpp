/*
 * Merges a widget's own answer about its selection into the accessible state Qt builds for it, and
 * sends the event that reports a change of that answer.
 */
#include "Shared/Controls/SelectableAccessible.hpp"

#include <QWidget>

namespace tarnivox {

QAccessible::State SelectableAccessible::state() const {
  auto state = QAccessibleWidget::state();
  if (const auto selected = selected_ ? selected_() : std::nullopt) {
    state.selectable = true;
    state.selected = *selected;
  }
  return state;
}

void announceSelectionChange(QWidget& widget) {
  if (!QAccessible::isActive()) return;
  QAccessible::State changed;
  // The flag names which state changed, not its new value, so it is set for a deselection too.
  changed.selected = true;
  QAccessibleStateChangeEvent event(&widget, changed);
  QAccessible::updateAccessibility(&event);
}

}  // namespace tarnivox
