#pragma once
// Shows a window with everything its widgets add as it comes up in its first frame. A widget put
// into a layout whose widget is shown is shown by a queued call, not at once: the parts a page
// builds in its show event (an inspector, a menu) would come up after the window's first frame
// and have the window drawn a second time. Those calls are delivered before the window's first
// frame is drawn.
//
//   showWhole(*window);   // in place of window->show()

class QWidget;

namespace tarnivox {

void showWhole(QWidget& window);

}  // namespace tarnivox
