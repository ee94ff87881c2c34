#pragma once
// The screen-capture facility of the simulated desk: capture streams (`DeskCaptureStream`) that
// render a display as real BGRA frames: a desktop pattern, the windows on it, the pointer when
// asked, and a counter of the pictures that changed. Main thread only, except where a stream
// says otherwise.
//
// Access is the desk's "capture" flag. The shareable displays are the screens' displays; the
// windows are the desk's other applications' windows and the application's own (a window
// whose sharing type is none is listed but never drawn).

#include <memory>
#include <optional>
#include <vector>

#include "System/Capture/ScreenCapture.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class WindowServer;
class DeskCaptureStream;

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

class DeskScreenCapture : public ScreenCapture {
 public:
  DeskScreenCapture(DeskState& desk, WindowServer& server, FrameDelivery delivery);
  ~DeskScreenCapture() override;

  DeskState& desk() const { return desk_; }
  WindowServer& windowServer() const { return server_; }
  FrameDelivery delivery() const { return delivery_; }

  // Without asking; then asking, which grants it when the desk says the user would.
  bool hasAccess() const override;
  bool requestAccess() override;

  // Throws CaptureRefusal without access.
  ShareableContent shareableContent(bool onScreenOnly) const override;
  // The window list: the application's windows, the other applications' windows and the Dock's
  // bar; `onScreenOnly` leaves out what is not on screen.
  std::vector<WindowListEntry> windowList(bool onScreenOnly) const override;
  // The pixel size of the display's current mode, when it has one.
  std::optional<std::pair<std::int64_t, std::int64_t>> pixelSize(DisplayID display) const override;
  std::unique_ptr<CaptureStream> makeStream(const CaptureContentFilter& filter,
                                            const CaptureConfiguration& configuration) override;
  // The same, as the desk's stream that tests deliver through.
  std::unique_ptr<DeskCaptureStream> makeDeskStream(const CaptureContentFilter& filter,
                                                    const CaptureConfiguration& configuration);
  // The streams that exist, oldest first (tests deliver through them).
  const std::vector<DeskCaptureStream*>& streams() const { return streams_; }

  // What a stream of `filter` shows now.
  CaptureScene scene(const CaptureContentFilter& filter, bool showsCursor) const;

 private:
  friend class DeskCaptureStream;
  void forget(DeskCaptureStream* stream);

  DeskState& desk_;
  WindowServer& server_;
  FrameDelivery delivery_;
  std::vector<DeskCaptureStream*> streams_;
};

}  // namespace tarnivox
