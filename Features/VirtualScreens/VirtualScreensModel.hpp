#pragma once
// The user's virtual screens: displays that exist only in software, which the system treats as
// further monitors with a menu bar and desktop of their own. Their definitions are kept under
// "virtualScreens"; their displays are made again at every launch (`recreateAll`), and a screen
// is added, given a refresh rate and removed here. Failures show as `lastError`, a Russian
// sentence for the views.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Entities/Common/Logger.hpp"
#include "Entities/Common/Uuid.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/Display/VirtualDisplayService.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"

namespace tarnivox {

class VirtualScreensModel : public QObject {
  Q_OBJECT

 public:
  static constexpr char defaultsKey[] = "virtualScreens";
  // The sizes a screen may have, in pixels, both ends included.
  static constexpr std::int64_t minimumWidth = 640;
  static constexpr std::int64_t minimumHeight = 480;
  static constexpr std::int64_t maximumSide = 8192;

  // Reads the stored list; creates no display yet. Hears the service's later failures while it
  // lives.
  VirtualScreensModel(VirtualDisplayService& service, SettingsStore& defaults, QObject* parent = nullptr);
  ~VirtualScreensModel() override;

  // The definitions in the order they were added.
  const std::vector<VirtualScreenConfig>& screens() const { return screens_; }
  // The live display of each screen whose display was made in this run.
  const std::map<Uuid, DisplayID>& displays() const { return displays_; }
  const std::optional<QString>& lastError() const { return lastError_; }
  bool isSupported() const { return service_.isSupported(); }
  // Why no screen can be added here, for the user; empty while screens can be added.
  QString unavailableReason() const { return QString::fromStdString(service_.unavailableReason()); }

  // Makes the displays of every stored screen; one that fails stays listed without a display.
  void recreateAll();
  // Adds a screen of this size in pixels, named after the number of screens, when its display
  // could be made.
  void add(std::int64_t width, std::int64_t height, bool hiDPI);
  // Gives the screen the one refresh rate `rate`.
  void setRefreshRate(double rate, const Uuid& id);
  // Removes the screen's display and forgets the screen.
  void remove(const Uuid& id);

  static bool isWithinBounds(std::int64_t width, std::int64_t height);

 signals:
  void screensChanged();
  void displaysChanged();
  void lastErrorChanged();

 private:
  bool create(const VirtualScreenConfig& config);
  // A display the service made only after answering failed or went: the screen stays listed
  // without a display, as after a failed creation at launch.
  void displayFailed(const Uuid& id, const std::string& reason);
  void save();
  void setLastError(std::optional<QString> error);

  VirtualDisplayService& service_;
  SettingsStore& defaults_;
  std::vector<VirtualScreenConfig> screens_;
  std::map<Uuid, DisplayID> displays_;
  std::optional<QString> lastError_;
  Logger log_{"VirtualScreens"};
};

}  // namespace tarnivox
