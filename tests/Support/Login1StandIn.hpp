#pragma once
// The login manager as far as sleep prevention uses it: org.freedesktop.login1's Manager on a
// bus of the test's own (PrivateBus), answering Inhibit with one end of a fresh pipe. The lock
// is held while that end is open anywhere; the stand-in keeps the other end and sees when the
// last copy closes. Header only: the tests that use it link QtDBus through the platform layer.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>

#include <vector>

namespace tarnivox::testing {

class Login1StandIn : public QDBusVirtualObject {
 public:
  struct Inhibitor {
    QStringList arguments;  // what, who, why, mode
    int readEnd;
  };

  explicit Login1StandIn(const QString& address, const QString& connectionName = QStringLiteral("login1-stand-in"))
      : name_(connectionName), connection_(QDBusConnection::connectToBus(address, name_)) {
    registered_ = connection_.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), this) &&
                  connection_.registerService(QStringLiteral("org.freedesktop.login1"));
  }
  ~Login1StandIn() override {
    connection_.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    connection_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name_);
    for (const auto& inhibitor : inhibitors) ::close(inhibitor.readEnd);
  }
  Login1StandIn(const Login1StandIn&) = delete;
  Login1StandIn& operator=(const Login1StandIn&) = delete;

  // Whether it serves on the bus, with descriptors.
  bool isServing() const {
    return registered_ && connection_.connectionCapabilities().testFlag(QDBusConnection::UnixFileDescriptorPassing);
  }

  // Answer Inhibit with this error instead.
  QString refusal;
  std::vector<Inhibitor> inhibitors;

  // How many locks are still held: pipes whose other end is open somewhere.
  int held() const {
    int count = 0;
    for (const auto& inhibitor : inhibitors) {
      pollfd entry{inhibitor.readEnd, POLLIN, 0};
      if (::poll(&entry, 1, 0) == 0 || !(entry.revents & POLLHUP)) ++count;
    }
    return count;
  }

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String("org.freedesktop.login1.Manager")) return false;
    // Answered without content: callers use it to know that what they sent before has arrived.
    if (message.member() == QLatin1String("ListInhibitors")) {
      connection.send(message.createReply());
      return true;
    }
    if (message.member() != QLatin1String("Inhibit")) return false;
    if (!refusal.isEmpty()) {
      connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), refusal));
      return true;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    QStringList arguments;
    for (const auto& argument : message.arguments()) arguments << argument.toString();
    inhibitors.push_back({arguments, ends[0]});
    connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]))));
    ::close(ends[1]);  // the reply holds its own copy
    return true;
  }

 private:
  QString name_;
  QDBusConnection connection_;
  bool registered_ = false;
};

}  // namespace tarnivox::testing
