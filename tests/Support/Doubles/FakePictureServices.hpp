#pragma once
// In-memory doubles of the picture services: the studio compositor and the Dock, the video
// filter windows and the picture-in-picture windows. Each can be denied capture permission or
// made to fail, and records what it was asked to do.
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Entities/Services/PictureInPicture/PictureInPictureService.hpp"
#include "Entities/Services/Studio/DockService.hpp"
#include "Entities/Services/Studio/StudioCompositor.hpp"
#include "Entities/Services/VideoFilter/VideoFilterService.hpp"

namespace tarnivox::testing {

// Capture permission as the system keeps it: granted on request unless the user declines.
struct FakeCapturePermission {
  bool granted = true;
  bool grantsOnRequest = true;
  int requests = 0;

  bool request() {
    ++requests;
    if (grantsOnRequest) granted = true;
    return granted;
  }
};

class FakeStudioCompositor : public StudioCompositor {
 public:
  FakeCapturePermission permission;
  std::optional<std::string> failStartWith;
  bool running = false;
  DisplayID target = 0;
  std::vector<StudioTileSource> tiles;
  double refreshRate = 0;
  int stops = 0;

  bool hasCapturePermission() const override { return permission.granted; }
  bool requestCapturePermission() override { return permission.request(); }
  bool isRunning() const override { return running; }
  QCoro::Task<void> start(DisplayID display, std::vector<StudioTileSource> sources, double rate) override {
    if (failStartWith) throw std::runtime_error(*failStartWith);
    target = display;
    tiles = std::move(sources);
    refreshRate = rate;
    running = true;
    co_return;
  }
  void stop() override {
    running = false;
    ++stops;
  }
  // Compositing ends by itself, as when a capture stream stops with an error.
  void failWhileRunning(const std::string& description) {
    running = false;
    if (onFailure) onFailure(description);
  }
};

class FakeDockService : public DockService {
 public:
  DockEdge dockEdge = DockEdge::bottom;
  std::vector<bool> moves;  // orphanedOnly of each call

  DockEdge edge() const override { return dockEdge; }
  void moveToMainDisplay(bool orphanedOnly) override { moves.push_back(orphanedOnly); }
};

class FakeVideoFilterService : public VideoFilterService {
 public:
  FakeCapturePermission permission;
  std::map<DisplayID, VideoFilterPass> passes;
  int passUpdates = 0;
  std::set<DisplayID> covered;
  std::set<DisplayID> areas;
  std::map<DisplayID, bool> areaPassesClicks;

  bool hasCapturePermission() const override { return permission.granted; }
  bool requestCapturePermission() override { return permission.request(); }
  void setPasses(std::map<DisplayID, VideoFilterPass> newPasses) override {
    passes = std::move(newPasses);
    ++passUpdates;
  }
  void cover(std::set<DisplayID> displays) override { covered = std::move(displays); }
  void showArea(DisplayID display) override { areas.insert(display); }
  void closeArea(DisplayID display) override { areas.erase(display); }
  void setAreaPassesClicks(bool passesClicks, DisplayID display) override { areaPassesClicks[display] = passesClicks; }

  // A filter window stops on an error.
  void fail(DisplayID display, const std::string& description) {
    covered.erase(display);
    areas.erase(display);
    if (onFailure) onFailure(display, description);
  }
  // The user closes an area window.
  void userClosesArea(DisplayID display) {
    areas.erase(display);
    if (onAreaClosed) onAreaClosed(display);
  }
};

class FakePictureInPictureService : public PictureInPictureService {
 public:
  FakeCapturePermission permission;
  std::optional<std::string> failShowWith;
  std::map<DisplayID, std::string> shownDisplays;  // display -> title
  std::map<DisplayID, std::optional<DisplayID>> fullScreenOn;
  std::vector<CaptureWindow> windows;  // what shareableWindows() lists
  std::set<std::uint32_t> shownWindows;
  std::set<CaptureApp> shownApps;
  std::optional<int> frameRate;
  bool showsCursor = true;

  bool hasCapturePermission() const override { return permission.granted; }
  bool requestCapturePermission() override { return permission.request(); }

  QCoro::Task<void> show(DisplayID display, std::string title, std::optional<DisplayID> fullScreen) override {
    check();
    shownDisplays[display] = std::move(title);
    fullScreenOn[display] = fullScreen;
    co_return;
  }
  void close(DisplayID display) override {
    if (shownDisplays.erase(display) > 0 && onClosed) onClosed(display, std::nullopt);
  }
  bool isShown(DisplayID display) const override { return shownDisplays.contains(display); }

  QCoro::Task<std::vector<CaptureWindow>> shareableWindows() override {
    check();
    // A copy: QCoro's return_value moves from any lvalue it is handed.
    co_return std::vector<CaptureWindow>(windows);
  }
  QCoro::Task<void> showWindow(CaptureWindow window) override {
    check();
    shownWindows.insert(window.id);
    co_return;
  }
  void closeWindow(std::uint32_t windowNumber) override {
    if (shownWindows.erase(windowNumber) > 0 && onWindowClosed) onWindowClosed(windowNumber);
  }

  QCoro::Task<void> showApp(CaptureApp app) override {
    check();
    shownApps.insert(std::move(app));
    co_return;
  }
  void closeApp(const CaptureApp& app) override {
    if (shownApps.erase(app) > 0 && onAppClosed) onAppClosed(app);
  }

  void setCapture(std::optional<int> rate, bool cursor) override {
    frameRate = rate;
    showsCursor = cursor;
  }

  // A display's picture stops on an error.
  void fail(DisplayID display, const std::string& description) {
    if (shownDisplays.erase(display) > 0 && onClosed) onClosed(display, description);
  }

 private:
  void check() const {
    if (!permission.granted) throw std::runtime_error("Screen capture is not permitted");
    if (failShowWith) throw std::runtime_error(*failShowWith);
  }
};

}  // namespace tarnivox::testing
