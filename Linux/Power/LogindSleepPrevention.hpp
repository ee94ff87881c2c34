#pragma once
// Keeps the machine from idle sleep through the login manager's inhibitor lock: an "idle" lock in
// "block" mode, taken from org.freedesktop.login1 over the system bus. The lock is held as long as
// the descriptor that the manager hands out stays open; releasing is closing it.
//
// The request is asynchronous: while it is on its way, further requests to hold change nothing,
// and a release meanwhile closes the descriptor as soon as it arrives. At most one lock is held.
// A refusal, or a bus that cannot be reached, is logged and nothing is held; the next request to
// hold connects and asks again. The same failure again in a row is logged at debug level only,
// so that a machine without a login manager does not repeat it at every display change.
// Destroying the service closes a held lock (the process ending does as much).

#include <functional>
#include <memory>
#include <optional>
#include <string>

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

  // Opens a connection to the bus; asked at a request to hold whenever there is no connected one.
  using BusConnector = std::function<QDBusConnection()>;
  // The system bus, or the bus at `address` when one is given, under a connection name of its
  // own; a connection of that name that went down is dropped first, so each call connects anew.
  static BusConnector connector(const QString& address = {});

  // Asks nothing and connects nowhere yet.
  explicit LogindSleepPrevention(BusConnector connect);
  ~LogindSleepPrevention() override;

  void setPreventing(bool preventing) override;
  // Whether a lock is held now.
  bool isHolding() const { return held_.has_value(); }

 private:
  void received(QDBusPendingCallWatcher& call);
  void failed(const std::string& reason);

  BusConnector connect_;
  QDBusConnection bus_{QString()};
  bool wanted_ = false;
  std::optional<QDBusUnixFileDescriptor> held_;
  std::unique_ptr<QDBusPendingCallWatcher> pending_;
  std::optional<std::string> lastFailure_;  // since the last lock taken
  Logger log_{"Power"};
};

}  // namespace tarnivox
