#pragma once
// A popover: `content` in a frameless popup under the middle of `anchor`, closed by a click
// outside it or by its owner. The frame deletes itself (and its content) when it closes.
// Assistive technologies read it as a dialog called `name`.

class QFrame;
class QString;
class QWidget;

namespace tarnivox {

// Takes ownership of `content` and shows the popup; `margin` insets the content.
QFrame* openPopover(QWidget& anchor, QWidget* content, const QString& name, int margin = 0);

}  // namespace tarnivox
