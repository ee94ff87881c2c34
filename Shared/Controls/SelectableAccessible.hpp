#pragma once
// What assistive technologies see of a custom widget that can be selected (a sidebar row, a
// feature tile that is on): its role, and the selectable and selected states the widget answers.

#include <functional>
#include <optional>

#include <QAccessibleWidget>

namespace tarnivox {

class SelectableAccessible : public QAccessibleWidget {
 public:
  // `selected` is absent for a widget that cannot be selected.
  SelectableAccessible(QWidget* widget, QAccessible::Role role, std::function<std::optional<bool>()> selected)
      : QAccessibleWidget(widget, role), selected_(std::move(selected)) {}

  QAccessible::State state() const override;

 private:
  std::function<std::optional<bool>()> selected_;
};

// Tells assistive technologies that `widget` was selected or deselected.
void announceSelectionChange(QWidget& widget);

}  // namespace tarnivox
