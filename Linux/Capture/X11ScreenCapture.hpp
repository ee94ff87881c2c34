#pragma once
// Screen capture on an X server (never XWayland, whose root holds only the X clients' windows):
// the displays of the RandR display list, the top-level windows of the server with ours among
// them, and capture streams (X11CaptureStream) of a display's rectangle, of it without some
// windows, or of some windows only. X asks no permission: access is always had.
//
// Displays are in the window server's points where one is given (its screens are the X outputs),
// in the CRTCs' pixels otherwise. Our own windows are listed under the window server's numbers,
// as the simulated desk lists them, and a window whose sharing type is none is never drawn in a
// stream over it. The other applications' windows are listed under their top-level X ids, front
// to back, with the name and process their client window gives (_NET_WM_NAME, WM_CLASS,
// _NET_WM_PID). When the server's screen changes, every stream follows its display, or ends
// through its error path when the display went away.
//
// The window list is asked over the application's connection, on the main thread; each stream
// fetches over a connection of its own, on its own thread (see X11CaptureStream).

#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Linux/Capture/X11CaptureStream.hpp"
#include "System/Capture/ScreenCapture.hpp"

namespace tarnivox {

class RandRDisplayRepository;
class WindowServer;
class XcbConnection;

class X11ScreenCapture final : public ScreenCapture {
 public:
  // `displays` and `windows` (may be null) must outlive the facility.
  X11ScreenCapture(std::shared_ptr<XcbConnection> server, const RandRDisplayRepository& displays,
                   WindowServer* windows = nullptr);
  ~X11ScreenCapture() override;

  bool hasAccess() const override { return true; }
  bool requestAccess() override { return true; }
  ShareableContent shareableContent(bool onScreenOnly) const override;
  std::vector<WindowListEntry> windowList(bool onScreenOnly) const override;
  std::optional<std::pair<std::int64_t, std::int64_t>> pixelSize(DisplayID display) const override;
  std::unique_ptr<CaptureStream> makeStream(const CaptureContentFilter& filter,
                                            const CaptureConfiguration& configuration) override;

  // One display as capture sees it: its frame (points) and the CRTC showing it (root pixels).
  struct Display {
    DisplayID id = 0;
    Rect frame;
    QRect pixels;
  };
  std::vector<Display> displays() const;
  // Where a stream of `filter` and `configuration` looks; nothing, with the reason, when its
  // display is gone or the rectangle is outside it.
  std::optional<X11CaptureStream::Aim> aim(const CaptureContentFilter& filter, const CaptureConfiguration& configuration,
                                           std::string& why) const;
  // The screen changed: every stream follows (also called by the facility itself on RandR's
  // notices).
  void displaysChanged();
  // The streams that exist, oldest first.
  const std::vector<X11CaptureStream*>& streams() const { return streams_; }

 private:
  // A top-level window of the server (a child of the root), as the window list shows it.
  struct TopLevel {
    std::uint32_t id = 0;
    QRect pixels;
    bool viewable = false;
    std::int32_t pid = 0;
    std::string title;
    std::string className;
  };
  std::vector<TopLevel> topLevels() const;
  // The X window behind one of our windows' numbers, or the id itself.
  std::uint32_t xWindowOf(std::uint32_t id) const;
  std::vector<std::uint32_t> ownXWindows() const;

  std::shared_ptr<XcbConnection> server_;
  const RandRDisplayRepository& repository_;
  WindowServer* windows_;
  std::vector<X11CaptureStream*> streams_;
  std::shared_ptr<void> listening_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnivox
