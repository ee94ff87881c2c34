#include "Linux/Windowing/WorldScreens.hpp"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

#include "System/WindowServer/RealScreens.hpp"

namespace tarnivox {

namespace {

Rect frameOf(const QRect& rect) { return Rect(rect.x(), rect.y(), rect.width(), rect.height()); }

int whole(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

std::vector<Screen> WorldScreens::placed(const std::vector<Display>& displays,
                                         const std::vector<PlatformScreen>& platform, double defaultRatio) {
  std::vector<Screen> screens;
  for (const auto& display : displays) {
    const QRect pixels(whole(display.frame.minX()), whole(display.frame.minY()), whole(display.frame.width()),
                       whole(display.frame.height()));
    // The platform's screen standing at the display's place with the size its scale gives.
    const auto same = std::find_if(platform.begin(), platform.end(), [&](const PlatformScreen& screen) {
      const double ratio = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1.0;
      return screen.geometry ==
             QRect(pixels.topLeft(), QSize(whole(pixels.width() / ratio), whole(pixels.height() / ratio)));
    });
    const double ratio = defaultRatio > 0 ? defaultRatio : 1.0;
    Screen screen;
    screen.displayID = display.id;
    screen.localizedName = display.name;
    screen.frame = frameOf(QRect(pixels.topLeft(), QSize(whole(pixels.width() / ratio), whole(pixels.height() / ratio))));
    screen.visibleFrame = screen.frame;
    if (same != platform.end()) {
      screen.frame = frameOf(same->geometry);
      const QRect available = same->availableGeometry.intersected(same->geometry);
      screen.visibleFrame = available.isEmpty() ? screen.frame : frameOf(available);
    }
    if (display.isMain)
      screens.insert(screens.begin(), std::move(screen));
    else
      screens.push_back(std::move(screen));
  }
  return screens;
}

std::vector<Screen> WorldScreens::screens() const {
  if (!displays_) return {};
  return placed(displays_(), X11Screens::platformScreens(), qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
}

std::optional<Point> WorldScreens::pointer() const { return RealScreens::pointer(); }

}  // namespace tarnivox
