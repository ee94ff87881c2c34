#pragma once
// The picture-in-picture windows: live pictures of a whole display (through the display's
// video-filter pass), of one window of another application, or of all windows of one
// application on one display, each in its own `PictureInPictureWindow` fed by a capture stream.
// It keeps the table of open pictures, reports pictures that close by themselves or by the user
// (never those the model closes), lists the windows that can be captured, and applies the
// capture rate and pointer setting to new and open pictures. An application's picture follows
// its windows once a second on the injected clock.
//
// Main thread only. After every wait an operation looks its picture up again and compares the
// table's entry with its own window by identity before it removes or reports anything.

#include <QCoroTask>

#include <compare>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Logger.hpp"
#include "Entities/PictureInPicture/AppWindowsGroup.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/PictureInPicture/PictureInPictureService.hpp"
#include "Platform/PictureInPicture/PictureInPictureWindow.hpp"
#include "Platform/VideoFilter/VideoFilterWindows.hpp"

namespace tarnivox {

class PictureInPictureWindows : public PictureInPictureService {
 public:
  struct Services {
    WindowServer& server;
    ScreenCapture& capture;
    SettingsStore& settings;
    Clock& clock;
    URLOpener* urlOpener = nullptr;
    RowWorkers* workers = &RowWorkers::shared();
  };

  PictureInPictureWindows(DisplayRepository& repository, VideoFilterWindows& filters, Services services);
  ~PictureInPictureWindows() override;

  bool hasCapturePermission() const override { return services_.capture.hasAccess(); }
  bool requestCapturePermission() override { return services_.capture.requestAccess(); }
  QCoro::Task<void> show(DisplayID display, std::string title, std::optional<DisplayID> fullScreenOn) override;
  void close(DisplayID display) override;
  bool isShown(DisplayID display) const override;
  QCoro::Task<std::vector<CaptureWindow>> shareableWindows() override;
  QCoro::Task<void> showWindow(CaptureWindow window) override;
  void closeWindow(std::uint32_t windowNumber) override;
  QCoro::Task<void> showApp(CaptureApp app) override;
  void closeApp(const CaptureApp& app) override;
  void setCapture(std::optional<int> frameRate, bool showsCursor) override;

  // The open pictures (tests look at them).
  PictureInPictureWindow* displayPicture(DisplayID display) const;
  PictureInPictureWindow* windowPicture(std::uint32_t window) const;
  PictureInPictureWindow* appPicture(const CaptureApp& app) const;
  std::size_t pictureCount() const { return windows_.size(); }
  bool isFollowing(const CaptureApp& app) const { return appPolls_.contains(app); }
  Duration frameInterval() const { return frameInterval_; }

 private:
  struct Source {
    enum class Kind { display, window, app };
    Kind kind = Kind::display;
    std::uint32_t id = 0;  // display or window
    CaptureApp app;
    friend auto operator<=>(const Source&, const Source&) = default;
    std::string text() const;
  };
  // An application's windows on its display: the capture's windows and their snapshot.
  struct Group {
    std::vector<ShareableWindow> windows;
    AppWindowsGroup::Snapshot snapshot;
  };
  using Picture = std::shared_ptr<PictureInPictureWindow>;
  using StreamMaker = std::function<std::unique_ptr<DisplayStream>(PictureInPictureWindow&)>;

  static bool isShowable(const ShareableWindow& window);
  static std::optional<Group> group(const CaptureApp& app, const ShareableContent& content);
  PictureInPictureWindow* find(const Source& source) const;
  bool isEntry(const Source& source, const PictureInPictureWindow* window) const;
  PictureInPictureWindow::Services windowServices() const;
  QCoro::Task<void> open(Picture window, Source source, std::optional<DisplayID> fullScreenOn, StreamMaker make);
  void closeSilently(const Source& source);
  void closeWithReport(PictureInPictureWindow& window);
  void remove(const Source& source);
  // Keeps a window or stream until the current call has returned.
  void retire(Picture window);
  void retire(std::unique_ptr<DisplayStream> stream);
  DisplayStream::Options streamOptions() const;
  void keepOpenOnStop(DisplayStream::Options& options, const Picture& window);
  // An application's picture following its windows: one look a second while it is open.
  struct Follow {
    AppWindowsGroup::Snapshot last;
    double scale = 1;
    Timer timer;
  };
  void follow(const CaptureApp& app, AppWindowsGroup::Snapshot snapshot, double scale);
  void followTick(const CaptureApp& app);

  Logger log_{"PictureInPicture"};
  DisplayRepository& repository_;
  VideoFilterWindows& filters_;
  Services services_;
  std::map<Source, Picture> windows_;
  std::map<CaptureApp, Follow> appPolls_;
  Duration frameInterval_ = std::chrono::nanoseconds(1000000000 / 60);
  bool showsCursor_ = true;
  std::vector<Picture> retiredWindows_;
  std::vector<std::unique_ptr<DisplayStream>> retiredStreams_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnivox
