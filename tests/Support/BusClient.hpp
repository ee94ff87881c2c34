#pragma once
// Another program of this user on the test's session bus (SessionBus): a bus connection of its
// own, which stays on the bus until leave() or its end, so that the bus can tell who sent what.
// Header only: the tests that use it link QtDBus through the platform layer.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QVariantList>

namespace tarnivox::testing {

class BusClient {
 public:
  explicit BusClient(QString name)
      : name_(std::move(name)), connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_)) {}
  ~BusClient() { leave(); }
  BusClient(const BusClient&) = delete;
  BusClient& operator=(const BusClient&) = delete;

  bool isConnected() const { return connection_.isConnected(); }

  // Sends the signal `Notification` of the distributed notifications with these arguments and
  // returns once the bus has passed it on: the bus handles a connection's messages in order, so
  // when it has answered a call sent after the signal, it has delivered the signal.
  void sendNotification(const QVariantList& arguments) {
    auto message = QDBusMessage::createSignal("/", "io.tarnivox.Tarnivox.DistributedNotification", "Notification");
    message.setArguments(arguments);
    send(message);
  }

  // Sends any message without waiting for its answer, and returns once the bus has passed it on.
  void send(const QDBusMessage& message) {
    connection_.send(message);
    connection_.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "GetId"),
                     QDBus::Block);
  }

  QDBusConnection& connection() { return connection_; }

  // Leaves the bus and returns once the bus no longer knows this connection (the event loop does
  // not run meanwhile, so nothing received in between is handled yet). False if that did not
  // happen within 10 s.
  bool leave() {
    if (left_) return true;
    left_ = true;
    const QString unique = connection_.baseService();
    connection_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name_);
    auto* bus = QDBusConnection::sessionBus().interface();
    const QDeadlineTimer deadline(10'000);
    while (bus && bus->isServiceRegistered(unique).value()) {
      if (deadline.hasExpired()) return false;
    }
    return true;
  }

 private:
  QString name_;
  QDBusConnection connection_;
  bool left_ = false;
};

}  // namespace tarnivox::testing
