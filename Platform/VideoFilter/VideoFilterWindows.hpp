#pragma once
// The filter windows behind the video-filter model: the current render pass of every display,
// full-screen covers over the displays the model wants covered (only where the pass changes
// something, capture is allowed and the studio does not composite onto the display), movable
// area windows, and the capture streams of other owners (picture-in-picture, the studio's
// tiles) that show a display's pass and are kept current. Main thread only.

#include <QCoroTask>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/VideoFilter/VideoFilterService.hpp"
#include "Platform/Capture/RowWorkers.hpp"
#include "Platform/VideoFilter/FilterWindow.hpp"

namespace tarnivox {

class VideoFilterWindows : public VideoFilterService {
 public:
  // Areas remember their frames in `frames` (none: they always open in the middle).
  VideoFilterWindows(WindowServer& server, ScreenCapture& capture, SettingsStore* frames = nullptr,
                     RowWorkers* workers = &RowWorkers::shared());
  ~VideoFilterWindows() override;

  bool hasCapturePermission() const override { return capture_.hasAccess(); }
  bool requestCapturePermission() override { return capture_.requestAccess(); }
  void setPasses(std::map<DisplayID, VideoFilterPass> passes) override;
  void cover(std::set<DisplayID> displays) override;
  void showArea(DisplayID display) override;
  void closeArea(DisplayID display) override;
  void setAreaPassesClicks(bool passesClicks, DisplayID display) override;

  // Another owner's stream shows `display`'s pass (without its geometry when `geometry` is
  // false) from now on, until the stream goes.
  void attach(DisplayStream& stream, DisplayID display, bool geometry);
  // The display the studio composites onto gets no cover; setting it reconciles the covers.
  std::optional<DisplayID> studioTarget() const { return studioTarget_; }
  void setStudioTarget(std::optional<DisplayID> target);

  FilterWindow* coverOf(DisplayID display) const;
  FilterWindow* areaOf(DisplayID display) const;
  std::size_t attachedCount() const { return attached_.size(); }

 private:
  struct Attached {
    std::weak_ptr<bool> alive;
    DisplayStream* stream;
    DisplayID display;
    bool geometry;
  };

  void reconcileCovers();
  VideoFilterPass pass(DisplayID display, bool geometry) const;
  void run(FilterWindow& window);
  QCoro::Task<void> runTask(QPointer<FilterWindow> window, DisplayID display, std::weak_ptr<bool> alive);
  void remove(FilterWindow* window);
  void retire(std::unique_ptr<FilterWindow> window);
  void dropGoneStreams();

  Logger log_{"VideoFilter"};
  WindowServer& server_;
  ScreenCapture& capture_;
  SettingsStore* frames_;
  RowWorkers* workers_;
  std::map<DisplayID, VideoFilterPass> passes_;
  std::vector<Attached> attached_;
  std::set<DisplayID> wantedCovers_;
  std::map<DisplayID, std::unique_ptr<FilterWindow>> covers_;
  std::map<DisplayID, std::unique_ptr<FilterWindow>> areas_;
  std::optional<DisplayID> studioTarget_;
  // Windows taken out while their own callback or start may still be running; destroyed later.
  std::vector<std::unique_ptr<FilterWindow>> retired_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnivox
