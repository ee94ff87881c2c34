#pragma once
// Every display's video filter, kept by hardware key and shared with the display's colour-group
// peers, and where it is shown: a full-display cover (remembered per hardware key) or a movable
// area window (this run only, by display id). Stored filters become render passes for the online
// displays, baked off the main thread and handed to the filter-window service; bursts of changes
// make at most one push per 16 ms. The same object owns the imported ".cube" tables: byte copies
// named "<UUID>.cube" in the LUT folder, parsed off the main thread, deleted once no filter uses
// them.
//
// Runs on the main thread. Service callbacks and background results do nothing once the model
// is gone.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "Entities/Common/Date.hpp"
#include "Entities/Common/Json.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Entities/Services/VideoFilter/VideoFilterService.hpp"
#include "Entities/VideoFilter/LUT3D.hpp"
#include "Entities/VideoFilter/VideoFilter.hpp"

namespace tarnivox {

class VideoFilterModel : public QObject {
  Q_OBJECT

 public:
  static constexpr std::string_view filtersKey = "videoFilters";
  static constexpr std::string_view coversKey = "videoFilters.covers";
  // Changes within this window of the continuous clock make one push.
  static constexpr Duration pushDelay = std::chrono::milliseconds(16);
  static constexpr std::string_view importFailedText = "Не удалось прочитать файл: нужен 3D LUT в формате .cube";

  // Runs blocking work (baking cubes, reading and copying tables) off the main thread; the work
  // reports back through the main thread's event loop. By default the process's thread pool.
  using BackgroundRunner = std::function<void(std::function<void()>)>;
  static BackgroundRunner threadPool();

  VideoFilterModel(VideoFilterService& service, DisplayRepository& repository, std::filesystem::path lutDirectory,
                   SettingsStore& defaults, Clock& clock, BackgroundRunner background = threadPool(),
                   QObject* parent = nullptr);
  ~VideoFilterModel() override;

  // The hardware keys whose filters move with this key's (its colour-sharing group peers).
  std::function<std::set<std::string>(const std::string& hardwareKey)> peers;
  // The display a filter window for this display stands on (its HiDPI backing, else itself).
  std::function<DisplayID(DisplayID)> screen;
  // The display's luminance now, in nits, when known.
  std::function<std::optional<double>(DisplayID)> currentNits;

  const std::map<std::string, VideoFilter>& filters() const { return filters_; }
  const std::set<std::string>& covered() const { return covered_; }
  const std::set<DisplayID>& areas() const { return areas_; }
  const std::set<DisplayID>& passingClicks() const { return passingClicks_; }
  bool needsPermission() const { return needsPermission_; }
  const std::optional<std::string>& lastError() const { return lastError_; }
  const std::filesystem::path& lutDirectory() const { return lutDirectory_; }
  // The tables loaded so far, by file name.
  const std::map<std::string, std::shared_ptr<const LUT3D>>& luts() const { return luts_; }

  // The display's filter; the identity filter when it has none.
  VideoFilter filter(DisplayID display) const;
  // Writes the filter for the display and its peers (an identity filter removes theirs), stores
  // the filters and schedules a push.
  void set(const VideoFilter& filter, DisplayID display);
  void reset(DisplayID display) { set(VideoFilter(), display); }

  bool isCovered(DisplayID display) const;
  // Switching on asks for capture access first; without it only `needsPermission` changes.
  void setCovered(bool on, DisplayID display);
  void setArea(bool on, DisplayID display);
  void setAreaPassesClicks(bool on, DisplayID display);

  // The display-change fan-out: areas of displays that left close; a push follows.
  void displaysChanged(std::vector<DisplayID> online);
  // The brightness hook: pushes again while any filter keeps white at a level in nits.
  void brightnessChanged();

  // Copies the user's ".cube" file into the LUT folder under a new name and makes it the
  // display's table; a file that is no 3D table changes nothing and sets `lastError`.
  QCoro::Task<void> importLUT(std::filesystem::path source, DisplayID display);
  // Clears the display's table and deletes files no filter uses any more.
  void removeLUT(DisplayID display);

 signals:
  void filtersChanged();
  void coveredChanged();
  void areasChanged();
  void passingClicksChanged();
  void needsPermissionChanged();
  void lastErrorChanged();

 private:
  struct PushItem {
    VideoFilter filter;
    DisplayID screen = 0;
    std::shared_ptr<const LUT3D> lut;
    float whiteGain = 1;
  };

  void readStored();
  void saveFilters();
  void setLastError(std::optional<std::string> text);
  bool canCapture();
  void pushCovers();
  void schedulePush();
  QCoro::Task<void> push();
  void loadLUTs();
  void removeUnusedLUTs();
  std::set<std::string> usedLUTs() const;

  VideoFilterService& service_;
  DisplayRepository& repository_;
  SettingsStore& defaults_;
  Clock& clock_;
  std::filesystem::path lutDirectory_;
  BackgroundRunner background_;
  // Stops the loading of stored tables when the model goes.
  std::stop_source stopLoads_;

  std::map<std::string, VideoFilter> filters_;
  // Stored entries that do not read, written back as they were until their key is set again.
  std::map<std::string, Json> unreadable_;
  std::set<std::string> covered_;
  std::set<DisplayID> areas_;
  std::set<DisplayID> passingClicks_;
  bool needsPermission_ = false;
  std::optional<std::string> lastError_;
  std::vector<DisplayID> online_;
  std::map<std::string, std::shared_ptr<const LUT3D>> luts_;
  // Copies being written: the clean-up leaves them alone.
  std::set<std::string> importing_;
  Timer pendingPush_;
  int bakes_ = 0;
  // Background results check it before touching the model.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Logger log_{"VideoFilter"};
};

}  // namespace tarnivox
