#include "Shared/Controls/SelfHiding.hpp"

#include <QWidget>

namespace tarnivox {

void SelfHiding::offer(bool offered) {
  if (!offered) {
    if (!hidden_) wasShownAlone_ = !view_.parentWidget() && view_.isVisible();
    hidden_ = true;
    view_.hide();
    return;
  }
  if (!hidden_) return;
  hidden_ = false;
  if (view_.parentWidget() || wasShownAlone_) {
    view_.show();
    return;
  }
  // Still hidden, but no longer on purpose: the layout of the parent it is placed in shows
  // it, as it shows a new widget. Qt clears the flag the same way when it reparents a widget.
  view_.setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

}  // namespace tarnivox
