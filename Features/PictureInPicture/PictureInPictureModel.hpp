#pragma once
// Which displays, windows and applications have a picture-in-picture window, the pickers' lists
// of windows and applications on a display, and the two capture options (frame rate and
// pointer), stored and pushed to the picture-in-picture service. The service owns the windows;
// the sets here record intent (an entry goes in before the service is asked) and follow the
// service's close callbacks.
//
// Runs on the main thread. The service callbacks do nothing once the model is gone.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "Entities/Common/Logger.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/PictureInPicture/CaptureApp.hpp"
#include "Entities/PictureInPicture/CaptureWindow.hpp"
#include "Entities/Services/PictureInPicture/PictureInPictureService.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"

namespace tarnivox {

class PictureInPictureModel : public QObject {
  Q_OBJECT

 public:
  static constexpr std::string_view frameRateKey = "pictureInPicture.frameRate";
  static constexpr std::string_view showsCursorKey = "pictureInPicture.showsCursor";
  static constexpr int defaultFrameRate = 60;

  struct Target {
    DisplayID id = 0;
    std::string name;
    friend bool operator==(const Target&, const Target&) = default;
  };

  PictureInPictureModel(PictureInPictureService& service, SettingsStore& defaults, QObject* parent = nullptr);
  ~PictureInPictureModel() override;

  const std::set<DisplayID>& shown() const { return shown_; }
  const std::set<std::uint32_t>& shownWindows() const { return shownWindows_; }
  const std::set<CaptureApp>& shownApps() const { return shownApps_; }
  bool needsPermission() const { return needsPermission_; }
  const std::optional<std::string>& lastError() const { return lastError_; }
  // Frames per second; none: as fast as the display gives them.
  const std::optional<int>& frameRate() const { return frameRate_; }
  bool showsCursor() const { return showsCursor_; }
  // Every assignment stores the option and pushes both to the service, also an unchanged one.
  void setFrameRate(std::optional<int> rate);
  void setShowsCursor(bool shows);

  bool isShown(DisplayID display) const { return shown_.contains(display); }
  bool isShown(const CaptureWindow& window) const { return shownWindows_.contains(window.id); }
  bool isShown(const CaptureApp& app) const { return shownApps_.contains(app); }

  QCoro::Task<void> toggle(DisplayID display);
  // Opens the display's picture, brings it forward, or sends it to full screen on `fullScreenOn`.
  QCoro::Task<void> show(DisplayID display, std::optional<DisplayID> fullScreenOn = std::nullopt);
  void close(DisplayID display);
  // The other online displays, by id.
  std::vector<Target> fullScreenTargets(DisplayID display) const;

  // The capturable windows on the display; none without capture access or when the list fails.
  QCoro::Task<std::optional<std::vector<CaptureWindow>>> windows(DisplayID display);
  // The applications of those windows, once each, in the order of file names.
  QCoro::Task<std::optional<std::vector<CaptureApp>>> apps(DisplayID display);
  QCoro::Task<void> toggle(CaptureWindow window);
  void closeWindow(std::uint32_t window);
  QCoro::Task<void> toggle(CaptureApp app);
  void closeApp(const CaptureApp& app);
  // Every picture (at quit).
  void closeAll();

  // The display-change fan-out: names the online displays and closes pictures of those gone.
  void displaysChanged(const std::vector<Display>& online);

 signals:
  void shownChanged();
  void shownWindowsChanged();
  void shownAppsChanged();
  void needsPermissionChanged();
  void lastErrorChanged();
  void frameRateChanged();
  void showsCursorChanged();

 private:
  bool canCapture();
  void setLastError(std::optional<std::string> text);
  void pushCapture();
  template <class Set, class Value>
  void erase(Set& set, const Value& value, void (PictureInPictureModel::*changed)());

  PictureInPictureService& service_;
  SettingsStore& defaults_;
  std::set<DisplayID> shown_;
  bool needsPermission_ = false;
  std::optional<std::string> lastError_;
  std::set<std::uint32_t> shownWindows_;
  std::set<CaptureApp> shownApps_;
  std::optional<int> frameRate_;
  bool showsCursor_ = true;
  std::map<DisplayID, std::string> names_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Logger log_{"PictureInPicture"};
};

}  // namespace tarnivox
