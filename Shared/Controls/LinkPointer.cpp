/*
 * Ties a widget's cursor to its enabled state: an event filter sets it once at the start and again
 * on each EnabledChange.
 */
#include "Shared/Controls/LinkPointer.hpp"

#include <QEvent>
#include <QWidget>

namespace tarnivox {

namespace {
class LinkPointer : public QObject {
 public:
  explicit LinkPointer(QWidget& widget) : QObject(&widget) {
    widget.installEventFilter(this);
    apply(widget);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) apply(*static_cast<QWidget*>(watched));
    return false;
  }

 private:
  static void apply(QWidget& widget) {
    if (widget.isEnabled()) {
      widget.setCursor(Qt::PointingHandCursor);
    } else {
      widget.unsetCursor();
    }
  }
};
}  // namespace

// The filter is a child of the widget and is deleted with it.
void usePointingHandWhileEnabled(QWidget& widget) { new LinkPointer(widget); }

}  // namespace tarnivox
