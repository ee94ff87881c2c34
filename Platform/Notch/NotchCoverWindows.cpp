/*
 * Keeps one black band window per display in step with a requested set. Each call to cover takes
 * the complete set: it drops bands of displays no longer named, then creates, moves or removes the
 * rest according to the current screen geometry.
 */
#include "Platform/Notch/NotchCoverWindows.hpp"

namespace tarnivox {

Rect NotchCoverWindows::bandRect(const Screen& screen) {
  return Rect(screen.frame.minX(), screen.frame.minY(), screen.frame.width(), screen.safeAreaInsets.top);
}

void NotchCoverWindows::cover(const std::set<DisplayID>& displays) {
  windows_.removeUnless([&](DisplayID display) { return displays.contains(display); });
  for (const DisplayID display : displays) {
    const auto screen = server_.screen(display);
    // y grows downwards: the visible frame reaches the top when its minY is the frame's.
    if (!screen || screen->safeAreaInsets.top <= 0 || screen->visibleFrame.minY() <= screen->frame.minY()) {
      windows_.remove(display);
      continue;
    }
    // An existing band is reused and a window is made only for a display without one; the frame is
    // set each time because the screen may have changed.
    auto& window = windows_.obtain(display, [&] { return makeWindow(); });
    window.setFrame(bandRect(*screen), true);
    window.orderFrontRegardless();
  }
}

const ServerWindow* NotchCoverWindows::window(DisplayID display) const { return windows_.find(display); }

std::unique_ptr<ServerWindow> NotchCoverWindows::makeWindow() const {
  auto window = std::make_unique<ServerWindow>(server_);
  window->configure(windowLevel, collectionBehavior, true, true);
  return window;
}

}  // namespace tarnivox
