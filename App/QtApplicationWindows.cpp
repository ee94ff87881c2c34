#include "App/QtApplicationWindows.hpp"

#include <QApplication>
#include <QWidget>

#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

namespace {

QWidget* widgetOf(ApplicationWindows::WindowRef ref) {
  for (auto* widget : QApplication::topLevelWidgets())
    if (reinterpret_cast<quintptr>(widget) == ref) return widget;
  return nullptr;
}

Rect rectOf(const QRect& rect) { return Rect(rect.x(), rect.y(), rect.width(), rect.height()); }

}  // namespace

std::vector<ApplicationWindows::Window> QtApplicationWindows::windows() const {
  const auto screens = this->screens();
  std::vector<Window> windows;
  for (auto* widget : QApplication::topLevelWidgets()) {
    Window window;
    window.ref = reinterpret_cast<quintptr>(widget);
    if (!widget->objectName().isEmpty()) window.identifier = widget->objectName().toStdString();
    const auto named = widget->property(classProperty);
    window.className = named.isValid() ? named.toString().toStdString() : widget->metaObject()->className();
    window.isVisible = widget->isVisible();
    window.frame = rectOf(widget->frameGeometry());
    double largest = 0;
    for (const auto& screen : screens) {
      const auto overlap = window.frame.intersection(screen.frame);
      const double area = overlap.isNull() ? 0 : overlap.size.width * overlap.size.height;
      if (area > largest) {
        largest = area;
        window.screen = screen;
      }
    }
    windows.push_back(std::move(window));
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
    widget->setGeometry(static_cast<int>(frame.origin.x), static_cast<int>(frame.origin.y),
                        static_cast<int>(frame.size.width), static_cast<int>(frame.size.height));
    widget->update();
  }
}

void QtApplicationWindows::orderFrontRegardless(WindowRef window) {
  if (auto* widget = widgetOf(window)) {
    widget->show();
    widget->raise();
  }
}

void QtApplicationWindows::performClick(ViewRef) {
  if (onStatusItemClick) onStatusItemClick();
}

}  // namespace tarnivox
