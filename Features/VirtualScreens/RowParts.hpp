#pragma once
// Pieces the virtual-screen views share: a name over its caption, and the red line that
// shows the model's last error.

class QLabel;
class QString;
class QVBoxLayout;
class QWidget;

namespace tarnivox::RowParts {

// The name in the name font over its caption, two points apart. The name gives way to the
// controls beside it (cut short with an ellipsis); the caption wraps, or with `oneLine` gives
// way as the name does.
QVBoxLayout* nameAndCaption(const QString& name, const QString& caption, QWidget* parent, bool oneLine = false);
// An empty caption-font line in red, wrapping its words.
QLabel* errorLine(QWidget* parent);

}  // namespace tarnivox::RowParts
