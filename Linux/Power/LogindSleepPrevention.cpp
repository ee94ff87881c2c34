#include "Linux/Power/LogindSleepPrevention.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tarnivox {

LogindSleepPrevention::BusConnector LogindSleepPrevention::connector(const QString& address) {
  return [address, name = QStringLiteral("login manager at ") + (address.isEmpty() ? QStringLiteral("system bus") : address)] {
    QDBusConnection::disconnectFromBus(name);
    return address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, name)
                             : QDBusConnection::connectToBus(address, name);
  };
}

LogindSleepPrevention::LogindSleepPrevention(BusConnector connect) : connect_(std::move(connect)) {}

LogindSleepPrevention::~LogindSleepPrevention() = default;

void LogindSleepPrevention::setPreventing(bool preventing) {
  wanted_ = preventing;
  if (preventing) {
    if (held_ || pending_) return;
    // A call on a connection that is down never finishes: connect first, and give up at once
    // when that fails.
    if (!bus_.isConnected() && connect_) bus_ = connect_();
    if (!bus_.isConnected()) {
      const auto reason = bus_.lastError().message().toStdString();
      failed(reason.empty() ? std::string("the system bus cannot be reached") : reason);
      return;
    }
    auto message = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Inhibit"));
    message << QStringLiteral("idle") << QStringLiteral("Tarnivox")
            << QStringLiteral("Tarnivox: external display connected") << QStringLiteral("block");
    pending_ = std::make_unique<QDBusPendingCallWatcher>(bus_.asyncCall(message));
    QObject::connect(pending_.get(), &QDBusPendingCallWatcher::finished, pending_.get(),
                     [this](QDBusPendingCallWatcher* call) { received(*call); });
    return;
  }
  if (!held_) return;
  held_.reset();  // the last copy: closes the descriptor
  log_.notice("Idle sleep allowed again");
}

void LogindSleepPrevention::received(QDBusPendingCallWatcher& call) {
  // The watcher goes once this handler has returned; so does its copy of the descriptor.
  pending_.release()->deleteLater();
  const QDBusPendingReply<QDBusUnixFileDescriptor> reply = call;
  if (reply.isError()) {
    failed(reply.error().message().toStdString());
    return;
  }
  const QDBusUnixFileDescriptor descriptor = reply.value();
  if (!descriptor.isValid()) {
    failed("no descriptor in the reply");
    return;
  }
  lastFailure_.reset();
  // Released while the request was on its way: the descriptor closes with the reply.
  if (!wanted_) return;
  held_ = descriptor;
  log_.notice("Preventing idle sleep");
}

void LogindSleepPrevention::failed(const std::string& reason) {
  const bool again = lastFailure_ == reason;
  log_.log(again ? LogLevel::debug : LogLevel::error, "Sleep assertion failed: {}", reason);
  lastFailure_ = reason;
}

}  // namespace tarnivox
