#include "Shared/Controls/WholeShow.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace tarnivox {

void showWhole(QWidget& window) {
  window.show();
  // A part shown may build parts of its own: again while the window has new widgets, a few
  // rounds at most. A call may delete other widgets: each is held by a guard.
  qsizetype count = -1;
  for (int round = 0; round < 4; ++round) {
    const auto widgets = window.findChildren<QWidget*>();
    if (widgets.size() == count) return;
    count = widgets.size();
    const std::vector<QPointer<QWidget>> guarded(widgets.begin(), widgets.end());
    for (const auto& widget : guarded)
      if (widget) QCoreApplication::sendPostedEvents(widget, QEvent::MetaCall);
  }
}

}  // namespace tarnivox
