#pragma once
// Pieces the virtual-screen views share: a name over its caption, and the red line that
// shows the model's last error.

class QLabel;
class QString;
class QVBoxLayout;
class QWidget;

namespace tarnivox::RowParts {

// The name in the name font over a wrapping caption, two points apart.
QVBoxLayout* nameAndCaption(const QString& name, const QString& caption, QWidget* parent);
// An empty caption-font line in red, wrapping its words.
QLabel* errorLine(QWidget* parent);

}  // namespace tarnivox::RowParts
