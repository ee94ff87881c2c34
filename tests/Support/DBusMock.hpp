#pragma once
// A system service mocked on a bus of the test's own: python3-dbusmock's template (logind,
// power_profiles_daemon, iio-sensors-proxy, notification_daemon, upower, …) started against a
// PrivateBus as if that bus were the system bus (or the session bus), and driven through the
// mock's own interface (org.freedesktop.DBus.Mock: AddMethod, AddProperty, EmitSignal, …).
// `isRunning()` is false when dbusmock is missing or the service did not appear; tests then skip
// with whyNotRunning().
//
//   testing::PrivateBus bus;
//   testing::DBusMock logind(bus.address(), "logind");
//   logind.mock("/org/freedesktop/login1", "EmitSignal", {"org.freedesktop.login1.Manager",
//               "PrepareForSleep", "b", QVariantList{false}});

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUuid>

#include <string>

namespace tarnivox::testing {

class DBusMock {
 public:
  // `busName` is the name the template claims (org.freedesktop.login1 for "logind", …); it is
  // waited for on the bus. `parameters` is the template's JSON parameter dictionary.
  DBusMock(const QString& busAddress, const QString& templateName, const QString& busName,
           bool systemBus = true, const QString& parameters = {})
      : DBusMock(busAddress, busName, systemBus,
                 QStringList{"--template", templateName} +
                     (parameters.isEmpty() ? QStringList{} : QStringList{"--parameters", parameters}),
                 templateName) {}

  // A service without a template: one object at `path` with the main interface `interface`, whose
  // methods and properties the test adds itself (AddMethod, AddProperty).
  struct Plain {
    QString path;
    QString interface;
  };
  DBusMock(const QString& busAddress, const QString& busName, const Plain& plain, bool systemBus = false)
      : DBusMock(busAddress, busName, systemBus, QStringList{busName, plain.path, plain.interface}, busName) {}

 private:
  DBusMock(const QString& busAddress, const QString& busName, bool systemBus, const QStringList& serviceArguments,
           const QString& what)
      : name_("dbusmock-" + QUuid::createUuid().toString(QUuid::WithoutBraces)),
        connection_(QDBusConnection::connectToBus(busAddress, name_)),
        busName_(busName) {
    if (busAddress.isEmpty() || !connection_.isConnected()) {
      why_ = "no private bus";
      return;
    }
    if (!QFile::exists(python())) {
      why_ = "no Python for python3-dbusmock";
      return;
    }
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(systemBus ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS", busAddress);
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(python(), QStringList{"-m", "dbusmock", systemBus ? "--system" : "--session"} + serviceArguments);
    // The service is ready once its name is on the bus; a slow machine gets a long time.
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning &&
           !connection_.interface()->isServiceRegistered(busName_).value())
      process_.waitForFinished(50);
    if (connection_.interface()->isServiceRegistered(busName_).value()) return;
    why_ = "python3-dbusmock's " + what.toStdString() + " did not start: " +
           process_.readAll().right(600).toStdString();
    process_.kill();
  }

 public:
  ~DBusMock() {
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
      process_.kill();
      process_.waitForFinished(10000);
    }
    QDBusConnection::disconnectFromBus(name_);
  }
  DBusMock(const DBusMock&) = delete;
  DBusMock& operator=(const DBusMock&) = delete;

  bool isRunning() const { return why_.empty(); }
  const std::string& whyNotRunning() const { return why_; }
  QDBusConnection& connection() { return connection_; }

  // Calls a method of the mock's interface on the object at `path` and waits for the reply.
  QDBusMessage mock(const QString& path, const QString& method, const QVariantList& arguments = {}) {
    return call(path, "org.freedesktop.DBus.Mock", method, arguments);
  }
  // Calls any method of the mocked service and waits for the reply.
  QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                    const QVariantList& arguments = {}) {
    auto message = QDBusMessage::createMethodCall(busName_, path, interface, method);
    message.setArguments(arguments);
    return connection_.call(message, QDBus::Block, 30000);
  }
  // The calls the object at `path` received, as dbusmock records them: (time, method, arguments).
  QDBusMessage calls(const QString& path) { return mock(path, "GetCalls"); }

 private:
  static QString python() { return "/usr/bin/python3"; }

  QString name_;
  QDBusConnection connection_;
  QString busName_;
  QProcess process_;
  std::string why_;
};

}  // namespace tarnivox::testing
