#pragma once
// The screen-capture facility of the simulated desk: whether the process may capture, the
// shareable displays and windows, the window list, and capture streams (`CaptureStream`) that
// render a display as real BGRA frames: a desktop pattern, the windows on it, the pointer when
// asked, and a counter of the pictures that changed. Main thread only, except where a stream
// says otherwise.
//
// Access is the desk's "capture" flag. The shareable displays are the screens' displays; the
// windows are the desk's other applications' windows and the application's own (a window
// whose sharing type is none is listed but never drawn).

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class WindowServer;
class CaptureStream;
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

// What a capture shows at one moment: the display's place, the windows on it (back to front,
// with their colours) and the pointer. Two equal scenes make the same picture.
struct CaptureScene {
  struct Shape {
    Rect frame;
    std::uint32_t argb = 0;
    friend bool operator==(const Shape&, const Shape&) = default;
  };
  DisplayID display = 0;
  Rect displayFrame;
  std::vector<Shape> windows;
  std::optional<Point> pointer;
  friend bool operator==(const CaptureScene&, const CaptureScene&) = default;
};

enum class FrameDelivery {
  automatic,  // streams render on their own, at their frame interval
  byTests,    // streams deliver only what a test asks for
};

class ScreenCapture {
 public:
  // The level of the Dock's windows in the window list.
  static constexpr std::int32_t dockWindowLevel = 20;

  ScreenCapture(DeskState& desk, WindowServer& server, FrameDelivery delivery);
  ~ScreenCapture();
  ScreenCapture(const ScreenCapture&) = delete;
  ScreenCapture& operator=(const ScreenCapture&) = delete;

  DeskState& desk() const { return desk_; }
  WindowServer& windowServer() const { return server_; }
  FrameDelivery delivery() const { return delivery_; }

  // Without asking; then asking, which grants it when the desk says the user would.
  bool hasAccess() const;
  bool requestAccess();

  // Throws CaptureRefusal without access.
  ShareableContent shareableContent(bool onScreenOnly) const;
  // The window list: the application's windows, the other applications' windows and the Dock's
  // bar; `onScreenOnly` leaves out what is not on screen.
  std::vector<WindowListEntry> windowList(bool onScreenOnly) const;
  // The pixel size of the display's current mode, when it has one.
  std::optional<std::pair<std::int64_t, std::int64_t>> pixelSize(DisplayID display) const;
  // Our own process.
  static std::int32_t processID();

  std::unique_ptr<CaptureStream> makeStream(const CaptureContentFilter& filter, const CaptureConfiguration& configuration);
  // The streams that exist, oldest first (tests deliver through them).
  const std::vector<CaptureStream*>& streams() const { return streams_; }

  // What a stream of `filter` shows now.
  CaptureScene scene(const CaptureContentFilter& filter, bool showsCursor) const;

 private:
  friend class CaptureStream;
  void forget(CaptureStream* stream);

  DeskState& desk_;
  WindowServer& server_;
  FrameDelivery delivery_;
  std::vector<CaptureStream*> streams_;
};

}  // namespace tarnivox
