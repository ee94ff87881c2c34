#pragma once
// The system's low-power mode from the power-profiles daemon on the system bus: its active
// profile is "power-saver". The daemon is reached under its name
// org.freedesktop.UPower.PowerProfiles, or under the older net.hadess.PowerProfiles where only that
// one is served; the newer name wins when both answer. Changes arrive as PropertiesChanged; the
// daemon starting or going is followed by its name on the bus. Without the daemon there is no
// low-power mode. Everything is asked asynchronously; main thread only.

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include <QDBusServiceWatcher>

#include "Entities/Common/Logger.hpp"
#include "Linux/Common/BusAccess.hpp"

class QDBusPendingCallWatcher;

namespace tarnivox {

class PowerProfiles {
 public:
  struct Address {
    const char* service;
    const char* path;
    const char* interface;
  };
  static constexpr std::array<Address, 2> addresses{{
      {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
       "org.freedesktop.UPower.PowerProfiles"},
      {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"},
  }};

  // The system bus, or the bus at `systemBusAddress` when one is given.
  explicit PowerProfiles(const QString& systemBusAddress = {});
  ~PowerProfiles();
  PowerProfiles(const PowerProfiles&) = delete;
  PowerProfiles& operator=(const PowerProfiles&) = delete;

  // Whether a daemon has told its active profile.
  bool isAvailable() const { return activeProfile().has_value(); }
  bool isPowerSaver() const { return activeProfile() == QStringLiteral("power-saver"); }
  // The active profile of the preferred daemon that answered.
  std::optional<QString> activeProfile() const;

  // Called on the main thread after the active profile or the daemon's presence changed.
  std::function<void()> onChange;

 private:
  void fetch(std::size_t which);
  void fetched(std::size_t which, QDBusPendingCallWatcher& call);
  void set(std::size_t which, std::optional<QString> profile);
  void signalled(std::size_t which, const QDBusMessage& message);

  OwnBusConnection bus_;
  std::array<std::optional<QString>, addresses.size()> profiles_;
  std::array<std::unique_ptr<BusSignalRelay>, addresses.size()> relays_;
  std::array<std::unique_ptr<QDBusPendingCallWatcher>, addresses.size()> pending_;
  std::unique_ptr<QDBusServiceWatcher> names_;
  Logger log_{"Power"};
};

}  // namespace tarnivox
