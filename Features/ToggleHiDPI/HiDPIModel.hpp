#pragma once
// HiDPI for panels that have no sharp modes of their own: a virtual backing display at twice
// the panel's native size, which the panel mirrors. Which displays have HiDPI on is remembered
// per hardware key under "flexibleHiDPI", so HiDPI comes back after a reconnection or a
// restart; the user's own resolutions, served as extra modes of the backing, are kept per
// hardware key under "customResolutions". Failures show as a Russian line per display.
// With HiDPI on, the backing can also show any width between a coarse and a fine scale: a
// change made from the slider goes back by itself after 15 s unless the user keeps it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "Entities/Common/Date.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Common/PixelSize.hpp"
#include "Entities/Common/Uuid.hpp"
#include "Entities/Display/CustomResolution.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/Display/ResolutionGroup.hpp"
#include "Entities/Display/SmoothScale.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Display/VirtualDisplayService.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"

namespace tarnivox {

class HiDPIModel : public QObject {
  Q_OBJECT

 public:
  static constexpr char savedKey[] = "flexibleHiDPI";
  static constexpr char customResolutionsKey[] = "customResolutions";
  // How long a new backing settles before the panel mirrors it.
  static constexpr Duration settleWait = std::chrono::milliseconds(500);
  // A display that leaves sooner than this after its backing was made keeps HiDPI off.
  static constexpr Duration shortestStay = std::chrono::seconds(10);
  // The largest side a stored size may have, in points or pixels.
  static constexpr std::int64_t largestSide = 65535;
  // Seconds a scale change waits for the user to keep it.
  static constexpr int confirmSeconds = 15;
  // How long the backing takes its new modes before it switches.
  static constexpr Duration switchWait = std::chrono::milliseconds(300);

  // The scale change that waits for confirmation; one at a time, whatever the display.
  struct PendingScale {
    DisplayID display = 0;  // the physical display
    CustomResolution target;
    std::optional<CustomResolution> previous;  // what a revert goes back to
    int secondsLeft = confirmSeconds;
    // HiDPI came on for this change: going back turns it off again, and until the change is
    // kept HiDPI is not remembered for the display.
    bool turnedOn = false;
    friend bool operator==(const PendingScale&, const PendingScale&) = default;
  };

  // The remembered HiDPI of one hardware key.
  struct Saved {
    VirtualScreenConfig config;
    std::optional<std::int32_t> previousModeID;
    std::optional<PixelSize> scale;  // backing pixels
    Json toJson() const;
    static Saved fromJson(const Json& value);
  };

  HiDPIModel(VirtualDisplayService& service, DisplayRepository& repository, SettingsStore& defaults, Clock& clock,
             QObject* parent = nullptr);
  ~HiDPIModel() override;

  // Told after every configuration change made here at someone's request.
  std::function<void()> onApplied;
  // Told instead when HiDPI came back on by itself for a remembered display (at start or when
  // the display returns): stored state brought back, not a new configuration.
  std::function<void()> onReapplied;

  bool offers(const Display& display, const std::vector<ResolutionGroup>& groups) const;
  bool isOn(DisplayID id) const { return active_.contains(id); }
  bool isBacking(DisplayID id) const;
  std::optional<Display> backingDisplay(DisplayID id) const;
  const std::map<DisplayID, QString>& errors() const { return errors_; }
  const std::map<std::string, Saved>& saved() const { return saved_; }

  QCoro::Task<void> set(bool on, Display display);
  // The first step of every display change; never suspends.
  void reconcile(const std::vector<Display>& displays, Instant now);
  // Quit: unmirrors and destroys every backing; what is remembered stays.
  void tearDown();

  // The custom resolutions of the display or of its backing, in the order they were added.
  std::vector<CustomResolution> customResolutions(DisplayID id) const;
  const std::map<std::string, std::vector<CustomResolution>>& allCustomResolutions() const {
    return customResolutions_;
  }
  QCoro::Task<void> addCustom(CustomResolution resolution, Display display);
  void removeCustom(const CustomResolution& resolution, DisplayID id);

  // The display's scale range; nothing while the switch is not offered or no native size is known.
  std::optional<SmoothScale> smoothScale(const Display& display, const std::vector<ResolutionGroup>& groups) const;
  // Switches the display's backing to `width` points (within the range), turning HiDPI on first
  // when it is off. A confirmed change is kept at once; any other waits confirmSeconds for
  // keepScale() and then goes back, to HiDPI off when the change turned it on. A change of
  // another display still waiting goes back first. Failures show in errors().
  QCoro::Task<void> setScale(std::int64_t width, Display display, std::vector<ResolutionGroup> groups,
                             bool confirmed);
  void keepScale();
  QCoro::Task<void> revertScale();
  const std::optional<PendingScale>& pendingScale() const { return pendingScale_; }

 signals:
  void activeChanged();
  void savedChanged();
  void errorsChanged();
  void customResolutionsChanged();
  void backingDisplaysChanged();
  void pendingScaleChanged();

 private:
  struct Active {
    std::string key;
    Uuid configID;
    DisplayID virtualID = 0;
    Instant since;
  };

  // `reapplied`: brought back from what is remembered rather than asked for.
  QCoro::Task<void> enable(Display display, std::string key, bool reapplied = false);
  void disable(DisplayID id);
  void fail(DisplayID id, const std::string& key, const QString& text);
  void setError(DisplayID id, std::optional<QString> text);
  void save();
  void saveCustoms();
  VirtualScreenConfig withExtras(VirtualScreenConfig config, const std::string& key) const;
  void refreshModes(DisplayID id);
  std::string physicalKey(DisplayID id) const;
  void eraseActive(DisplayID id);
  QCoro::Task<bool> switchBacking(DisplayID id, CustomResolution target);
  std::optional<CustomResolution> currentResolution(DisplayID backing) const;
  void setPendingScale(std::optional<PendingScale> pending);
  void stopScaleCountdown();
  // One tick of the countdown of `display`'s change, a second from now.
  void scheduleCountdownTick(DisplayID display);

  VirtualDisplayService& service_;
  DisplayRepository& repository_;
  SettingsStore& defaults_;
  Clock& clock_;
  std::map<DisplayID, Active> active_;
  std::map<std::string, Saved> saved_;
  std::set<std::string> failed_;
  std::set<std::string> busy_;
  std::set<std::string> cancelled_;
  std::map<DisplayID, QString> errors_;
  std::map<std::string, std::vector<CustomResolution>> customResolutions_;
  std::map<DisplayID, Display> backingDisplays_;
  std::optional<PendingScale> pendingScale_;
  // The hardware key whose HiDPI came on for the pending change, while it waits to be kept.
  std::optional<std::string> unconfirmedOn_;
  Timer scaleCountdown_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Logger log_{"HiDPI"};
};

}  // namespace tarnivox
