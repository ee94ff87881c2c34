#pragma once
// Keeps the machine from idle sleep through the login manager's inhibitor lock: an "idle" lock in
// "block" mode, taken from org.freedesktop.login1 over the system bus. The lock is held as long as
// the descriptor that the manager hands out stays open; releasing is closing it.
//
// The request is asynchronous: while it is on its way, further requests to hold change nothing,
// and a release meanwhile closes the descriptor as soon as it arrives. At most one lock is held.
// A refusal is logged and the next request to hold asks again. Destroying the service closes a
// held lock (the process ending does as much).

#include <memory>
#include <optional>

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Power/SleepPrevention.hpp"

class QDBusPendingCallWatcher;

namespace tarnivox {

class LogindSleepPrevention : public SleepPrevention {
 public:
  static constexpr const char* service = "org.freedesktop.login1";
  static constexpr const char* path = "/org/freedesktop/login1";
  static constexpr const char* interface = "org.freedesktop.login1.Manager";

  // Asks nothing yet.
  explicit LogindSleepPrevention(QDBusConnection bus);
  ~LogindSleepPrevention() override;

  void setPreventing(bool preventing) override;
  // Whether a lock is held now.
  bool isHolding() const { return held_.has_value(); }

 private:
  void received(QDBusPendingCallWatcher& call);

  QDBusConnection bus_;
  bool wanted_ = false;
  std::optional<QDBusUnixFileDescriptor> held_;
  std::unique_ptr<QDBusPendingCallWatcher> pending_;
  Logger log_{"Power"};
};

}  // namespace tarnivox
