#pragma once
class QWidget;

namespace tarnivox {

// Shows the pointing hand over `widget` while it is enabled and the default pointer while it
// is disabled.
void usePointingHandWhileEnabled(QWidget& widget);

}  // namespace tarnivox
