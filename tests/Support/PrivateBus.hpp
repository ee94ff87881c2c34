#pragma once
// A D-Bus bus of the test's own: a `dbus-daemon` started here and stopped at the end, reached at
// address(). It touches no environment variable; SessionBus makes one the session bus.
#include <memory>

#include <QProcessEnvironment>
#include <QString>

class QProcess;

namespace tarnivox::testing {

class PrivateBus {
 public:
  // The daemon, and the services it activates, run with `environment`.
  explicit PrivateBus(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Empty when the daemon could not be started (the tests that need it then skip).
  const QString& address() const { return address_; }

 private:
  std::unique_ptr<QProcess> daemon_;
  QString address_;
};

}  // namespace tarnivox::testing
