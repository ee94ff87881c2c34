/*
 * Reads the platform's screens and pointer through Qt and fits window frames to them. To keep a
 * frame on screen, the screens are read afresh, the one showing the frame is chosen, and the frame
 * is shifted inside it. Where the platform has no real screens the list is empty, and the frame
 * comes back as given.
 */
#include "System/WindowServer/RealScreens.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace tarnivox::RealScreens {

namespace {

Rect rectOf(const QRect& rect) { return Rect(rect.x(), rect.y(), rect.width(), rect.height()); }

double overlap(const Rect& a, const Rect& b) {
  // The result is an area; 0 tells holding() that the two do not overlap.
  const auto shared = a.intersection(b);
  return shared.isNull() ? 0 : shared.width() * shared.height();
}

}  // namespace

bool available() {
  const auto platform = QGuiApplication::platformName();
  return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

std::vector<Screen> screens() {
  std::vector<Screen> found;
  if (!available()) return found;
  const auto* primary = QGuiApplication::primaryScreen();
  if (primary) found.push_back({rectOf(primary->geometry()), rectOf(primary->availableGeometry())});
  for (const auto* screen : QGuiApplication::screens()) {
    // The primary screen is already at the front, so it is skipped here to avoid listing it twice.
    if (screen != primary) found.push_back({rectOf(screen->geometry()), rectOf(screen->availableGeometry())});
  }
  return found;
}

std::optional<Point> pointer() {
  if (!available()) return std::nullopt;
  const auto position = QCursor::pos();
  return Point{double(position.x()), double(position.y())};
}

std::optional<Screen> under(Point point, const std::vector<Screen>& screens) {
  const auto found =
      std::find_if(screens.begin(), screens.end(), [&](const Screen& screen) { return screen.frame.contains(point); });
  if (found == screens.end()) return std::nullopt;
  return *found;
}

std::optional<Screen> holding(const Rect& frame, const std::vector<Screen>& screens) {
  if (screens.empty()) return std::nullopt;
  if (auto screen = under(frame.center(), screens)) return screen;
  const auto most = std::max_element(screens.begin(), screens.end(), [&](const Screen& a, const Screen& b) {
    return overlap(frame, a.frame) < overlap(frame, b.frame);
  });
  return overlap(frame, most->frame) > 0 ? *most : screens.front();
}

Rect keptInside(const Rect& frame, const Rect& area) {
  const auto along = [](double start, double length, double areaStart, double areaLength) {
    // In an area from 0 to 1920, a length of 400 starting at 1700 moves to 1520. A length of 2000
    // gives -80 inside, and the outer max brings it back to 0, so the start edge wins when the
    // frame does not fit.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
  };
  const Rect standard = frame.standardized();
  return Rect(along(standard.minX(), standard.width(), area.minX(), area.width()),
              along(standard.minY(), standard.height(), area.minY(), area.height()), standard.width(),
              standard.height());
}

Rect keptOnScreen(const Rect& frame) {
  const auto screen = holding(frame, screens());
  // The limit is the full frame, not visibleFrame, so a window may lie over the desktop's panels.
  return screen ? keptInside(frame, screen->frame) : frame;
}

}  // namespace tarnivox::RealScreens
