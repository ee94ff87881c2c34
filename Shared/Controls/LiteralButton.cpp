#include "Shared/Controls/LiteralButton.hpp"

namespace tarnivox {

void LiteralButton::setText(const QString& text) {
  // Every text comes through here, so the shortcut before it is one set on purpose, or none.
  const QKeySequence kept = shortcut();
  QAbstractButton::setText(text);
  if (shortcut() != kept) setShortcut(kept);
}

}  // namespace tarnivox
