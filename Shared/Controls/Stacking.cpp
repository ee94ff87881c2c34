#include "Shared/Controls/Stacking.hpp"

#include <QWidget>

#include <vector>

namespace tarnivox {

void stackOnTop(std::initializer_list<QWidget*> overlays) {
  std::vector<QWidget*> wanted;
  for (auto* overlay : overlays)
    if (overlay) wanted.push_back(overlay);
  if (wanted.empty()) return;
  // A parent's children are kept bottom to top: the overlays must be its last widgets, in order.
  std::vector<QWidget*> top;
  const auto& children = wanted.front()->parentWidget()->children();
  for (auto it = children.rbegin(); it != children.rend() && top.size() < wanted.size(); ++it)
    if (auto* widget = qobject_cast<QWidget*>(*it)) top.insert(top.begin(), widget);
  if (top == wanted) return;
  for (auto* overlay : wanted) overlay->raise();
}

}  // namespace tarnivox
