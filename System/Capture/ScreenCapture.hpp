#pragma once
// The screen-capture facility as the capture features see it: whether the process may capture,
// the shareable displays and windows, the window list, and capture streams (`CaptureStream`)
// that deliver a display (or some of its windows) as BGRA frames. Main thread only, except where
// a stream says otherwise. The simulated desk's is `DeskScreenCapture`; an X server's is
// `X11ScreenCapture` (Linux/Capture/); the desktop portal's, in a Wayland session, is
// `PortalScreenCapture` (Linux/Portal/).

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

class CaptureStream;
class WindowServer;
struct CaptureContentFilter;
struct CaptureConfiguration;

// The facility refused: no access, or what was asked for is not there.
class CaptureRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ShareableDisplay {
  DisplayID displayID = 0;
  std::int64_t width = 0;  // points
  std::int64_t height = 0;
  Rect frame;              // global points
  friend bool operator==(const ShareableDisplay&, const ShareableDisplay&) = default;
};

struct ShareableWindow {
  std::uint32_t windowID = 0;
  std::int32_t ownerPID = 0;
  std::string ownerName;
  Rect frame;
  bool onScreen = true;
  std::int32_t layer = 0;
  std::string title;                   // empty: untitled
  std::optional<std::string> bundleID;  // of the owning application, when it reports one
  friend bool operator==(const ShareableWindow&, const ShareableWindow&) = default;
};

struct ShareableContent {
  std::vector<ShareableDisplay> displays;
  std::vector<ShareableWindow> windows;
};

// One entry of the window list, front to back.
struct WindowListEntry {
  std::uint32_t number = 0;
  std::int32_t ownerPID = 0;
  std::string ownerName;
  std::int32_t layer = 0;
  Rect bounds;  // global points
  bool onScreen = true;
  std::string title;
  std::optional<std::string> bundleID;
};

class ScreenCapture {
 public:
  // The level of the Dock's windows in the window list.
  static constexpr std::int32_t dockWindowLevel = 20;

  virtual ~ScreenCapture() = default;

  // Without asking; then asking, which grants it where the user would.
  virtual bool hasAccess() const = 0;
  virtual bool requestAccess() = 0;

  // Throws CaptureRefusal without access.
  virtual ShareableContent shareableContent(bool onScreenOnly) const = 0;
  // The window list, front to back; `onScreenOnly` leaves out what is not on screen.
  virtual std::vector<WindowListEntry> windowList(bool onScreenOnly) const = 0;
  // The pixel size of the display's current mode, when it has one.
  virtual std::optional<std::pair<std::int64_t, std::int64_t>> pixelSize(DisplayID display) const = 0;
  // Our own process.
  static std::int32_t processID();
  // The application's own windows as a window list gives them: those on screen front to back,
  // then, unless `onScreenOnly`, the others.
  static std::vector<WindowListEntry> ownWindows(const WindowServer& server, bool onScreenOnly);
  // The windows of a window list as shareable windows, in its order.
  static std::vector<ShareableWindow> shareableWindows(const std::vector<WindowListEntry>& list);
  // Displays (each with its `id` and its `frame` in points) and a window list as shareable content.
  template <class Displays>
  static ShareableContent contentOf(const Displays& displays, const std::vector<WindowListEntry>& windows) {
    ShareableContent content;
    for (const auto& display : displays)
      content.displays.push_back({display.id, static_cast<std::int64_t>(display.frame.width()),
                                  static_cast<std::int64_t>(display.frame.height()), display.frame});
    content.windows = shareableWindows(windows);
    return content;
  }

  virtual std::unique_ptr<CaptureStream> makeStream(const CaptureContentFilter& filter,
                                                    const CaptureConfiguration& configuration) = 0;

 protected:
  ScreenCapture() = default;
  ScreenCapture(const ScreenCapture&) = delete;
  ScreenCapture& operator=(const ScreenCapture&) = delete;
};

}  // namespace tarnivox
