#pragma once
// The studio's compositor: covers the target display with one black, click-through window in
// which every tile shows the live capture of its tile display (through the target's video
// filter, without its geometry), keeps the pointer off the target, and every 2 s moves other
// applications' windows that sit on the target onto a tile (only with Accessibility access).
// Main thread only. One run at a time: a start first stops what ran before.

#include <QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Studio/StudioCompositor.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Platform/Capture/DisplayStream.hpp"
#include "Platform/Capture/LayerWindow.hpp"
#include "System/Capture/DeskScreenCapture.hpp"
#include "Platform/VideoFilter/VideoFilterWindows.hpp"
#include "System/Accessibility/AccessibilityElements.hpp"

namespace tarnivox {

// The target display has no screen to put the window on.
class StudioCaptureError : public std::runtime_error {
 public:
  explicit StudioCaptureError(DisplayID target)
      : std::runtime_error("The operation couldn’t be completed. (Tarnivox.StudioCaptureError error 0.)"),
        target_(target) {}
  DisplayID target() const { return target_; }

 private:
  DisplayID target_;
};

// A later start or stop took over while a start was waiting.
class StudioStartCancelled : public std::runtime_error {
 public:
  StudioStartCancelled() : std::runtime_error("The operation was cancelled") {}
};

class ScreenCaptureStudioCompositor : public StudioCompositor {
 public:
  static constexpr std::int32_t windowLevel = 26;
  static constexpr std::uint32_t collectionBehaviour = 337;
  static constexpr double tileCornerRadius = 10;
  static constexpr Duration sweepInterval = std::chrono::seconds(2);

  ScreenCaptureStudioCompositor(WindowServer& server, DeskScreenCapture& capture, VideoFilterWindows& filters,
                                AccessibilityElements& accessibility, Clock& clock,
                                RowWorkers* workers = &RowWorkers::shared());
  ~ScreenCaptureStudioCompositor() override;

  bool hasCapturePermission() const override { return capture_.hasAccess(); }
  bool requestCapturePermission() override { return capture_.requestAccess(); }
  bool isRunning() const override { return running_; }
  QCoro::Task<void> start(DisplayID target, std::vector<StudioTileSource> tiles, double refreshRate) override;
  void stop() override;

  LayerWindow* window() const { return window_.get(); }
  const std::vector<std::shared_ptr<DisplayStream>>& streams() const { return streams_; }
  Duration frameInterval() const { return frameInterval_; }

 private:
  void streamDidStop(const std::string& reason);
  void startCursorGuard(DisplayID target, std::vector<DisplayID> tiles);
  void guardCursor();
  void startWindowSweep();
  void moveWindowsOffTarget();
  bool isOnSomeDisplay(Point point) const;

  Logger log_{"Studio"};
  WindowServer& server_;
  DeskScreenCapture& capture_;
  VideoFilterWindows& filters_;
  AccessibilityElements& accessibility_;
  Clock& clock_;
  RowWorkers* workers_;
  bool running_ = false;
  std::vector<std::shared_ptr<DisplayStream>> streams_;
  std::unique_ptr<LayerWindow> window_;
  std::optional<std::uint64_t> cursorMonitor_;
  Timer windowSweep_;
  bool loggedNoAccessibility_ = false;
  DisplayID target_ = 0;
  std::vector<DisplayID> tiles_;
  Point lastOutside_{0, 0};
  std::int64_t generation_ = 0;
  Duration frameInterval_{};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnivox
