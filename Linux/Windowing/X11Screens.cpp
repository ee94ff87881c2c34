/*
 * Joins two views of the same outputs: the RandR snapshot decides which screens exist and where,
 * and the platform's list adds scale and panel-free area. `screens` walks the snapshot, `placed`
 * pairs an output with its platform screen by name and works out the expected geometry, and
 * `framed` builds the result. `WorldScreens` uses `framed` too, with a match of its own.
 */
#include "Linux/Windowing/X11Screens.hpp"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "Linux/RandR/RandRDisplayRepository.hpp"
#include "System/WindowServer/RealScreens.hpp"

namespace tarnivox {

namespace {

Rect rectOf(const QRect& rect) { return Rect(rect.x(), rect.y(), rect.width(), rect.height()); }

}  // namespace

std::vector<X11Screens::PlatformScreen> X11Screens::platformScreens() {
  std::vector<X11Screens::PlatformScreen> found;
  if (!RealScreens::available()) return found;
  for (const auto* screen : QGuiApplication::screens())
    found.push_back({screen->name().toStdString(), screen->geometry(), screen->availableGeometry(),
                     screen->devicePixelRatio()});
  return found;
}

Screen X11Screens::framed(const QRect& expected, const PlatformScreen* same) {
  Screen screen;
  screen.frame = rectOf(same ? same->geometry : expected);
  screen.visibleFrame = screen.frame;
  if (same) {
    // Clipped to the screen: geometry 1920x1080 at (0, 0) with 1920x1048 available at (0, 32)
    // keeps that area. An empty overlap leaves the whole frame visible.
    const QRect available = same->availableGeometry.intersected(same->geometry);
    if (!available.isEmpty()) screen.visibleFrame = rectOf(available);
  }
  return screen;
}

Screen X11Screens::placed(const std::string& name, const QRect& crtc, const std::vector<PlatformScreen>& platform,
                          double defaultRatio) {
  const auto same = std::find_if(platform.begin(), platform.end(),
                                 [&](const PlatformScreen& screen) { return screen.name == name; });
  // The matched screen's ratio comes first, then the default, then 1; the checks for above zero
  // keep the divisions below valid.
  const double ratio = same != platform.end() && same->devicePixelRatio > 0 ? same->devicePixelRatio
                       : defaultRatio > 0                                   ? defaultRatio
                                                                            : 1.0;
  // The platform keeps a screen's origin in pixels and scales its size.
  const QRect expected(crtc.topLeft(), QSize(static_cast<int>(std::lround(crtc.width() / ratio)),
                                             static_cast<int>(std::lround(crtc.height() / ratio))));
  // A name match alone isn't enough. A CRTC of 3840x2160 at ratio 2 expects 1920x1080; if the
  // platform still reports another size or origin, its geometry and available area are out of date
  // and both are ignored.
  return framed(expected, same != platform.end() && same->geometry == expected ? &*same : nullptr);
}

std::vector<Screen> X11Screens::screens() const {
  std::vector<Screen> screens;
  const auto read = displays_.snapshot();
  // Without a snapshot the list is empty, so callers must cope with having no screens.
  if (!read) return screens;
  const auto platform = platformScreens();
  const double defaultRatio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
  // Built from the same snapshot as the loop below, so ids and names describe one state of the
  // server.
  const auto displays = displays_.displays(*read);
  const auto main = read->mainDisplay();
  for (const auto output : read->online) {
    const auto id = read->id(output);
    const auto* shown = id ? read->crtc(*id) : nullptr;
    const auto* named = read->state.output(output);
    // An output without an id, a CRTC or a record in the snapshot's state has no place to show, so
    // it is left out.
    if (!shown || !named) continue;
    Screen screen = placed(named->name,
                           QRect(shown->x, shown->y, static_cast<int>(shown->width), static_cast<int>(shown->height)),
                           platform, defaultRatio);
    screen.displayID = *id;
    const auto display = std::find_if(displays.begin(), displays.end(), [&](const Display& d) { return d.id() == *id; });
    // The output's own name stands in when the display list has no entry with this id.
    screen.localizedName = display != displays.end() ? display->name() : named->name;
    if (id == main)
      screens.insert(screens.begin(), std::move(screen));
    else
      screens.push_back(std::move(screen));
  }
  return screens;
}

std::optional<Point> X11Screens::pointer() const { return RealScreens::pointer(); }

}  // namespace tarnivox
