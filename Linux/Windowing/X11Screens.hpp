#pragma once
// The screens of an X server as the window server's screen list: one per display of the RandR
// display list (a connected output that a CRTC shows), under that display's id and name, the
// main display first, then the others in the server's order. Frames are in Qt's
// device-independent pixels: each output is matched to the platform's screen of the same name,
// whose geometry and available geometry (without the desktop's panels, from _NET_WORKAREA) are
// the frame and visible frame while they agree with the CRTC; a screen the platform does not
// know yet, or knows only as it was before a change, takes the CRTC's place and its size over
// the platform's scale, and its whole frame as visible. X has no camera housings: no notch, no
// safe area. The pointer is the platform's real one.

#include <QRect>

#include <optional>
#include <string>
#include <vector>

#include "System/WindowServer/ScreenSource.hpp"

namespace tarnivox {

class RandRDisplayRepository;

class X11Screens : public ScreenSource {
 public:
  // `displays` must outlive the source, or the window server must have let the source go first.
  explicit X11Screens(const RandRDisplayRepository& displays) : displays_(displays) {}

  std::vector<Screen> screens() const override;
  std::optional<Point> pointer() const override;

  // What the platform knows of one of its screens.
  struct PlatformScreen {
    std::string name;
    QRect geometry;
    QRect availableGeometry;
    double devicePixelRatio = 1;
  };
  // The platform's screens now; none on a platform without real screens.
  static std::vector<PlatformScreen> platformScreens();
  // The frame and visible frame of an output named `name` that a CRTC shows at `crtc` (pixels),
  // given the platform's screens and its scale where it has no screen of that name.
  // A screen at `expected` (Qt's device-independent pixels): the platform screen `same` stands
  // there where given (its geometry, and its available geometry as the visible frame), else the
  // whole of `expected`, visible.
  static Screen framed(const QRect& expected, const PlatformScreen* same);
  static Screen placed(const std::string& name, const QRect& crtc, const std::vector<PlatformScreen>& platform,
                       double defaultRatio);

 private:
  const RandRDisplayRepository& displays_;
};

}  // namespace tarnivox
