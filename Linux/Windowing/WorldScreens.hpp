#pragma once
// The screens of a Wayland session whose compositor lists the displays itself (GNOME's, KDE's)
// while the application's windows run on XWayland: one screen per display of the world's own
// list, under that display's id and name, the main display first, then the others in the list's
// order. XWayland's root window is the compositor's logical layout, so a display's frame is its
// logical place and size in points, as the compositor reports it; XWayland's own RandR outputs
// (and their ids) play no part. The visible frame is the platform's available geometry of its
// screen standing exactly there (the desktop's panels left out), else the whole frame. The
// pointer is the platform's real one.

#include <QRect>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Linux/Windowing/X11Screens.hpp"
#include "System/WindowServer/ScreenSource.hpp"

namespace tarnivox {

class WorldScreens : public ScreenSource {
 public:
  // One display of the world's list as its compositor lays it out.
  struct Display {
    DisplayID id;
    std::string name;
    Rect frame;  // logical place and size, in points
    bool isMain = false;
  };
  // What the platform knows of one of its screens (its name plays no part here).
  using PlatformScreen = X11Screens::PlatformScreen;
  using Displays = std::function<std::vector<Display>()>;

  // `displays` reads the world's list; what it reads must outlive the source, or the window
  // server must have let the source go first.
  explicit WorldScreens(Displays displays) : displays_(std::move(displays)) {}

  std::vector<Screen> screens() const override;
  std::optional<Point> pointer() const override;

  // The screens of `displays` given the platform's screens and its scale where it has no screen
  // at a display's place: the platform keeps a screen's origin in pixels and scales its size.
  static std::vector<Screen> placed(const std::vector<Display>& displays, const std::vector<PlatformScreen>& platform,
                                    double defaultRatio);

 private:
  Displays displays_;
};

}  // namespace tarnivox
