/*
 * Describes the application's top-level Qt widgets, and the status item when it has a frame, as
 * plain window records, and carries out requests on them. A record's ref is the widget's address
 * as a number; callers hand it back to setFrame or orderFrontRegardless, which look the widget up
 * again through widgetOf. The status item isn't looked up that way: a click on it goes through its
 * own button ref to a callback.
 */
#include "App/QtApplicationWindows.hpp"

#include <QApplication>
#include <QWidget>

#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

namespace {

// The ref is only compared with the addresses of live widgets, never turned back into a pointer,
// so the ref of a destroyed window isn't dereferenced.
QWidget* widgetOf(ApplicationWindows::WindowRef ref) {
  for (auto* widget : QApplication::topLevelWidgets())
    if (reinterpret_cast<quintptr>(widget) == ref) return widget;
  return nullptr;
}

Rect rectOf(const QRect& rect) { return Rect(rect.x(), rect.y(), rect.width(), rect.height()); }

// The screen that holds most of the frame; none when it is off every screen.
std::optional<ApplicationWindows::Screen> screenHolding(const Rect& frame,
                                                       const std::vector<ApplicationWindows::Screen>& screens) {
  std::optional<ApplicationWindows::Screen> holding;
  double largest = 0;
  for (const auto& screen : screens) {
    const auto overlap = frame.intersection(screen.frame);
    const double area = overlap.isNull() ? 0 : overlap.size.width * overlap.size.height;
    // Strictly greater, so a tie keeps the earlier screen and a frame that merely touches an edge
    // gets none. A 1000 by 500 frame with 600 of its width on one screen and 400 on the next
    // compares 300000 with 200000 and takes the first.
    if (area > largest) {
      largest = area;
      holding = screen;
    }
  }
  return holding;
}

}  // namespace

std::vector<ApplicationWindows::Window> QtApplicationWindows::windows() const {
  const auto screens = this->screens();
  std::vector<Window> windows;
  for (auto* widget : QApplication::topLevelWidgets()) {
    Window window;
    window.ref = reinterpret_cast<quintptr>(widget);
    if (!widget->objectName().isEmpty()) window.identifier = widget->objectName().toStdString();
    // A class name set as a property on the widget wins over the one from Qt's meta-object.
    const auto named = widget->property(classProperty);
    window.className = named.isValid() ? named.toString().toStdString() : widget->metaObject()->className();
    window.isVisible = widget->isVisible();
    window.frame = rectOf(widget->frameGeometry());
    window.screen = screenHolding(window.frame, screens);
    windows.push_back(std::move(window));
  }
  // Listed last, and only when the callback is set and returns a frame. Its content view carries
  // the button ref that performClick accepts.
  if (const auto frame = statusItemFrame ? statusItemFrame() : std::nullopt) {
    Window item;
    item.ref = statusItemWindow;
    item.className = statusBarWindowClass;
    item.isVisible = true;
    item.frame = *frame;
    item.contentView = View{statusItemButton, true, {}};
    item.screen = screenHolding(item.frame, screens);
    windows.push_back(std::move(item));
  }
  return windows;
}

std::vector<ApplicationWindows::Screen> QtApplicationWindows::screens() const {
  std::vector<Screen> screens;
  for (const auto& screen : server_.screens()) screens.push_back({screen.displayID, screen.frame, screen.visibleFrame});
  return screens;
}

void QtApplicationWindows::activate() {
  if (auto* window = QApplication::activeWindow()) window->activateWindow();
}

void QtApplicationWindows::setFrame(WindowRef window, Rect frame) {
  if (auto* widget = widgetOf(window)) {
    // The casts drop fractions towards zero: 10.9 becomes 10 and -0.5 becomes 0.
    widget->setGeometry(static_cast<int>(frame.origin.x), static_cast<int>(frame.origin.y),
                        static_cast<int>(frame.size.width), static_cast<int>(frame.size.height));
    widget->update();
  }
}

void QtApplicationWindows::orderFrontRegardless(WindowRef window) {
  if (auto* widget = widgetOf(window)) {
    // A hidden window is shown first, then raised above its siblings.
    widget->show();
    widget->raise();
  }
}

void QtApplicationWindows::performClick(ViewRef button) {
  if (button == statusItemButton && onStatusItemClick) onStatusItemClick();
}

}  // namespace tarnivox
