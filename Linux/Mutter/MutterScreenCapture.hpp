#pragma once
// Screen capture in GNOME's Wayland session, through Mutter's own screen casts, which ask the
// user nothing: the displays of the GNOME world's display list (in the window server's points
// where one is given, else on Mutter's layout), and capture streams (MutterCaptureStream) of a
// display's monitor, or of a rectangle of it. A Wayland client learns nothing of the other
// clients' windows: the window list holds the application's own windows only. Mutter records a
// monitor whole, with every window on it: no stream can leave a window out (ours included) or
// keep some windows alone, so the features that need that are not offered over it.
//
// Main thread only; each stream has its own PipeWire connection and frames queue.

#include <QDBusConnection>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Linux/Mutter/MutterCaptureStream.hpp"
#include "System/Capture/ScreenCapture.hpp"

namespace tarnivox {

class MutterDisplayRepository;
class WindowServer;

class MutterScreenCapture final : public ScreenCapture {
 public:
  // `displays` and `windows` (may be null) must outlive the facility. `library` is asked for
  // libpipewire when the first stream's picture comes.
  MutterScreenCapture(QDBusConnection bus, const MutterDisplayRepository& displays, WindowServer* windows,
                      PipeWireRemote pipeWire, PipeWireLibraryAccess library = pipeWireLibrary);
  ~MutterScreenCapture() override;

  bool hasAccess() const override { return true; }
  bool requestAccess() override { return true; }
  ShareableContent shareableContent(bool onScreenOnly) const override;
  std::vector<WindowListEntry> windowList(bool onScreenOnly) const override;
  std::optional<std::pair<std::int64_t, std::int64_t>> pixelSize(DisplayID display) const override;
  // A stream for windows left out or kept alone refuses to start.
  std::unique_ptr<CaptureStream> makeStream(const CaptureContentFilter& filter,
                                            const CaptureConfiguration& configuration) override;

  // One display as capture sees it: its monitor's connector, its frame (points) and its mode's
  // pixels as the monitor shows them (turned).
  struct Display {
    DisplayID id = 0;
    std::string connector;
    Rect frame;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
  };
  std::vector<Display> displays() const;
  // The displays changed: every stream follows its display, or ends when it is gone.
  void displaysChanged();
  const std::vector<MutterCaptureStream*>& streams() const { return streams_; }

 private:
  std::optional<MutterCaptureStream::Aim> aim(const CaptureContentFilter& filter, std::string& why) const;

  QDBusConnection bus_;
  const MutterDisplayRepository& repository_;
  WindowServer* windows_;
  PipeWireRemote remote_;
  PipeWireLibraryAccess library_;
  std::vector<MutterCaptureStream*> streams_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The screen capture of a GNOME session whose bus is `bus`, over the session's PipeWire daemon.
std::unique_ptr<MutterScreenCapture> makeMutterScreenCapture(QDBusConnection bus,
                                                             const MutterDisplayRepository& displays,
                                                             WindowServer* windows);

}  // namespace tarnivox
