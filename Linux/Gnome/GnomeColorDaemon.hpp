#pragma once
// What GNOME's colour daemon (gnome-settings-daemon, org.gnome.SettingsDaemon.Color on the
// session bus) says of Night Light: whether it warms the screens now (NightLightActive), whether
// the user put it off until tomorrow (DisabledUntilTomorrow), and the sun's times it goes by
// (Sunset, Sunrise, in hours). Read once at start and whenever the daemon (re)appears on the bus,
// and followed through its PropertiesChanged; nothing is known while no daemon answers. Every call
// is sent without waiting. Main thread only.

#include <QDBusConnection>
#include <QString>

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>

#include "Entities/Common/Logger.hpp"

class QDBusServiceWatcher;
class QVariant;

namespace tarnivox {

class BusSignalRelay;

class GnomeColorDaemon {
 public:
  static constexpr char service[] = "org.gnome.SettingsDaemon.Color";
  static constexpr char path[] = "/org/gnome/SettingsDaemon/Color";
  static constexpr char interface[] = "org.gnome.SettingsDaemon.Color";
  static constexpr int callBound = 5000;  // ms

  explicit GnomeColorDaemon(QDBusConnection bus);
  ~GnomeColorDaemon();
  GnomeColorDaemon(const GnomeColorDaemon&) = delete;
  GnomeColorDaemon& operator=(const GnomeColorDaemon&) = delete;

  // Whether the daemon answered its last reading.
  bool answers() const { return answers_; }
  // Whether Night Light warms the screens now; nothing while the daemon does not answer, and
  // from a change of ours until the daemon speaks again (its last word is then out of date).
  std::optional<bool> active() const { return answers_ && activeCurrent_ ? std::optional(active_) : std::nullopt; }
  std::optional<bool> disabledUntilTomorrow() const {
    return answers_ ? std::optional(disabledUntilTomorrow_) : std::nullopt;
  }
  // Sunset and sunrise today in hours after midnight; nothing until the daemon knows them.
  struct SunTimes {
    double sunset = 0;
    double sunrise = 0;
  };
  std::optional<SunTimes> sunTimes() const;

  // A change of ours to Night Light's settings: the daemon's word on whether it is active is out of
  // date until it speaks again, and it is read anew.
  void expectChange();
  // Takes back the user's "off until tomorrow" (nothing when it is not in force).
  void resumeTonight();

 private:
  QCoro::Task<> read();
  void take(const QString& name, const QVariant& value);
  void forget();

  QDBusConnection bus_;
  std::unique_ptr<BusSignalRelay> relay_;
  std::unique_ptr<QDBusServiceWatcher> watcher_;
  bool answers_ = false;
  bool activeCurrent_ = false;
  bool active_ = false;
  bool disabledUntilTomorrow_ = false;
  double sunset_ = -1;
  double sunrise_ = -1;
  std::uint64_t generation_ = 0;  // a reading older than the last (re)appearance is dropped
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool refusalSaid_ = false;
  Logger log_{"SystemColor"};
};

}  // namespace tarnivox
