/*
 * Turns the compositor's display list into screens by pairing each display with the platform
 * screen at the same place and of the matching size. Both lists are read anew at each call, and
 * `X11Screens::framed` makes the final frames.
 */
#include "Linux/Windowing/WorldScreens.hpp"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

#include "System/WindowServer/RealScreens.hpp"

namespace tarnivox {

namespace {

int whole(double value) { return static_cast<int>(std::lround(value)); }

// Where the platform shows `pixels` at `ratio`: the origin in pixels, the size scaled.
QRect scaled(const QRect& pixels, double ratio) {
  // A ratio of zero or less would make the division meaningless, so it counts as 1.
  if (ratio <= 0) ratio = 1.0;
  return QRect(pixels.topLeft(), QSize(whole(pixels.width() / ratio), whole(pixels.height() / ratio)));
}

}  // namespace

std::vector<Screen> WorldScreens::placed(const std::vector<Display>& displays,
                                         const std::vector<PlatformScreen>& platform, double defaultRatio) {
  std::vector<Screen> screens;
  for (const auto& display : displays) {
    const QRect pixels(whole(display.frame.minX()), whole(display.frame.minY()), whole(display.frame.width()),
                       whole(display.frame.height()));
    // The platform's screen standing at the display's place with the size its scale gives.
    const auto same = std::find_if(platform.begin(), platform.end(), [&](const PlatformScreen& screen) {
      // Each candidate is tested with its own ratio: a display of 2560x1440 at (1920, 0) matches a
      // screen of ratio 2 whose geometry is 1280x720 at (1920, 0). Equality is exact after
      // rounding.
      return screen.geometry == scaled(pixels, screen.devicePixelRatio);
    });
    // With no match, the size comes from the default ratio and the whole frame is visible.
    Screen screen = X11Screens::framed(scaled(pixels, defaultRatio), same != platform.end() ? &*same : nullptr);
    screen.displayID = display.id;
    screen.localizedName = display.name;
    if (display.isMain)
      screens.insert(screens.begin(), std::move(screen));
    else
      screens.push_back(std::move(screen));
  }
  return screens;
}

std::vector<Screen> WorldScreens::screens() const {
  // Calling an empty `std::function` would throw, so a source without a reader has no screens.
  if (!displays_) return {};
  return placed(displays_(), X11Screens::platformScreens(), qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
}

std::optional<Point> WorldScreens::pointer() const { return RealScreens::pointer(); }

}  // namespace tarnivox
