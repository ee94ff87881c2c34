#pragma once
// Keeps the brightness of several displays matched in luminance rather than in level: the
// synced displays, the members of display groups that link brightness and the displays that
// follow the built-in display or an ambient-light sensor. It never drives a display itself:
// the composition root writes what `targets` and `ambientTargets` answer through the
// BrightnessModel. Settings are remembered by hardware key under "brightnessSync".

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "Entities/Brightness/AmbientSensor.hpp"
#include "Entities/Brightness/AmbientSmoother.hpp"
#include "Entities/Brightness/LuminanceProfile.hpp"
#include "Entities/Common/ClosedRange.hpp"
#include "Entities/Common/Json.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/Services/Brightness/AmbientLightSensor.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Features/Brightness/BrightnessModel.hpp"

namespace tarnivox {

class BrightnessSyncModel : public QObject {
  Q_OBJECT

 public:
  // The remembered settings, by hardware key. An absent optional field and an empty one are
  // different states: once a display has followed anything, `follow` stays present.
  struct Record {
    std::set<std::string> synced;
    std::map<std::string, double> maxNits;
    std::optional<std::map<std::string, double>> follow;      // offsets of the followers
    std::optional<std::set<std::string>> ambient;             // followers of a sensor
    std::optional<std::map<std::string, std::string>> ambientSensor;  // chosen sensor ids

    Json toJson() const;
    // Throws DecodingError; "synced" and "maxNits" are required. Entries of "maxNits" that are
    // not finite are skipped.
    static Record fromJson(const Json& json);
    friend bool operator==(const Record&, const Record&) = default;
  };

  using OnlineDisplays = std::function<std::vector<Display>()>;

  static constexpr std::string_view defaultsKey = "brightnessSync";
  static constexpr ClosedRange<double> maxNitsRange{50, 2000};
  static constexpr ClosedRange<double> offsetRange{-0.5, 0.5};
  static constexpr Duration ambientInterval = std::chrono::seconds(2);

  // `sensor` may be null (no sensor service). Loads the record, lists the sensors and starts
  // the ambient poll when something follows a listed sensor.
  BrightnessSyncModel(DisplayRepository& repository, SettingsStore& defaults, AmbientLightSensor* sensor,
                      OnlineDisplays online, Clock& clock, QObject* parent = nullptr);

  const Record& record() const { return stored_; }

  // Sync and maximum luminance.
  bool isSynced(DisplayID display) const;
  void setSynced(bool on, DisplayID display);
  LuminanceProfile::Estimate maxNits(const Display& display) const;
  // A value equal to the default (or none) removes the manual entry; others are limited to
  // `maxNitsRange`. NaN and infinite values are ignored.
  void setMaxNits(std::optional<double> nits, const Display& display);
  // The levels the other displays take after `display` changed to `level`.
  BrightnessLevels targets(DisplayID display, Brightness level, const BrightnessBackends& backends) const;

  // Following.
  bool canFollow(DisplayID display, const BrightnessBackends& backends) const;
  bool canFollowBuiltIn(const BrightnessBackends& backends) const;
  std::optional<double> followOffset(DisplayID display) const;
  // Limited to `offsetRange`; none stops following. A NaN offset is ignored.
  void setFollowOffset(std::optional<double> offset, DisplayID display);
  void setFollowing(bool on, DisplayID display, const BrightnessBackends& backends);
  std::optional<DisplayID> followLead(DisplayID display) const;
  std::optional<Brightness> followLevel(DisplayID display, const BrightnessLevels& levels,
                                        const BrightnessBackends& backends) const;
  bool followsSensor(DisplayID display) const;
  void setFollowsSensor(bool on, DisplayID display);
  std::optional<AmbientSensor> followedSensor(DisplayID display) const;
  void setFollowedSensor(std::optional<std::string> sensorID, DisplayID display);
  bool hasSensor() const { return !sensors_.empty(); }
  bool hasFollowers() const;

  // Ambient-light sensors.
  const std::vector<AmbientSensor>& sensors() const { return sensors_; }
  std::optional<AmbientSensor> sensor(DisplayID on) const;
  std::optional<double> lux(const std::string& sensorID) const;
  std::optional<std::string> name(const AmbientSensor& sensor) const;
  void refreshSensors();
  bool isPollingAmbientLight() const { return static_cast<bool>(ambientPoll_); }

  // After the user or a command set `display` to `level`: moves the lead follower's offset.
  void userChanged(DisplayID display, Brightness level, const BrightnessLevels& levels,
                   const BrightnessBackends& backends);
  // The levels that sensor followers and their sync peers take now.
  BrightnessLevels ambientTargets(const BrightnessBackends& backends) const;

  // Hooks set by the composition root.
  std::function<std::set<std::string>(const std::string&)> groupPeers = [](const std::string&) {
    return std::set<std::string>{};
  };
  std::function<void(bool)> onFollowingChange;
  std::function<void()> onAmbientReading;

 signals:
  void recordChanged();
  void sensorsChanged();

 private:
  void store(Record record);
  std::optional<Display> onlineDisplay(DisplayID display) const;
  std::string key(DisplayID display) const { return repository_.hardwareKey(display); }
  bool isPeer(DisplayID display, DisplayID of) const;
  std::optional<LuminanceProfile> profile(DisplayID display, const BrightnessBackends& backends) const;
  std::optional<double> mapped(DisplayID from, Brightness level, DisplayID to, const BrightnessBackends& backends) const;
  BrightnessLevels followed(DisplayID source, Brightness level, const BrightnessBackends& backends) const;
  BrightnessLevels grouped(const BrightnessLevels& levels, const BrightnessBackends& backends) const;
  std::optional<AmbientSensor> followedSensor(const std::string& key) const;
  std::optional<double> followBase(DisplayID display, const BrightnessLevels& levels,
                                   const BrightnessBackends& backends) const;
  void updateAmbientPoll();
  void readSensor();

  DisplayRepository& repository_;
  SettingsStore& defaults_;
  AmbientLightSensor* sensor_;
  OnlineDisplays online_;
  Clock& clock_;
  Record stored_;
  std::vector<AmbientSensor> sensors_;
  std::map<std::string, AmbientSmoother> smoothers_;
  Timer ambientPoll_;
  Timer firstReading_;
};

}  // namespace tarnivox
