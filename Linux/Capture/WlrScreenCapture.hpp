#pragma once
// Screen capture on a wlroots compositor (sway, Hyprland, river, labwc…) through its screen copy
// (`zwlr_screencopy_manager_v1`), beside the X server's X11ScreenCapture: the displays of the
// world's display list, each captured as the compositor's output of the same name (or, failing
// that, at the same place), in capture streams (WlrCaptureStream) on Wayland connections of their
// own. The compositor asks no permission: access is always had.
//
// Screen copy takes the whole output with every window on it: a stream that would leave windows
// out, or keep only some, is refused with the reason (`cannotLeaveWindowsOut`), and no window is
// listed. When the display list changes every stream follows its display, or ends through its
// error path when the display went away; an output the compositor withdraws ends its streams too.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Linux/Capture/WlrCaptureStream.hpp"
#include "System/Capture/ScreenCapture.hpp"

namespace tarnivox {

class WaylandConnection;

class WlrScreenCapture final : public ScreenCapture {
 public:
  static constexpr std::string_view managerInterface = "zwlr_screencopy_manager_v1";
  static constexpr std::string_view cannotLeaveWindowsOut =
      "The compositor's screen copy cannot leave windows out or capture one window alone";

  // Whether the compositor behind `connection` offers screen copy.
  static bool offeredBy(const WaylandConnection& connection);

  // One display of the world's list as capture sees it: its frame in points, its pixel size, and
  // the name of the compositor's output that shows it (empty when unknown: then its place).
  struct Display {
    DisplayID id = 0;
    Rect frame;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    std::string output;
    friend bool operator==(const Display&, const Display&) = default;
  };
  using Displays = std::function<std::vector<Display>()>;

  // `socket`: the compositor's Wayland socket ("" for $WAYLAND_DISPLAY); `displays` is asked on
  // the main thread.
  WlrScreenCapture(std::string socket, Displays displays);
  ~WlrScreenCapture() override;

  bool hasAccess() const override { return true; }
  bool requestAccess() override { return true; }
  ShareableContent shareableContent(bool onScreenOnly) const override;
  std::vector<WindowListEntry> windowList(bool onScreenOnly) const override;
  std::optional<std::pair<std::int64_t, std::int64_t>> pixelSize(DisplayID display) const override;
  std::unique_ptr<CaptureStream> makeStream(const CaptureContentFilter& filter,
                                            const CaptureConfiguration& configuration) override;

  // Where a stream of `filter` and `configuration` looks; nothing, with the reason, when its
  // display is gone, the rectangle is outside it or windows are to be left out.
  std::optional<WlrCaptureStream::Aim> aim(const CaptureContentFilter& filter, const CaptureConfiguration& configuration,
                                           std::string& why) const;
  // The display list changed: every stream follows.
  void displaysChanged();
  const std::vector<WlrCaptureStream*>& streams() const { return streams_; }

 private:
  std::string socket_;
  Displays displays_;
  std::vector<WlrCaptureStream*> streams_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnivox
