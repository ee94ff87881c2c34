#include "Platform/Power/LogindSleepPrevention.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tarnivox {

LogindSleepPrevention::LogindSleepPrevention(QDBusConnection bus) : bus_(std::move(bus)) {}

LogindSleepPrevention::~LogindSleepPrevention() = default;

void LogindSleepPrevention::setPreventing(bool preventing) {
  wanted_ = preventing;
  if (preventing) {
    if (held_ || pending_) return;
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
    log_.error("Sleep inhibitor failed: {}", reply.error().message().toStdString());
    return;
  }
  const QDBusUnixFileDescriptor descriptor = reply.value();
  if (!descriptor.isValid()) {
    log_.error("Sleep inhibitor failed: {}", "no descriptor in the reply");
    return;
  }
  // Released while the request was on its way: the descriptor closes with the reply.
  if (!wanted_) return;
  held_ = descriptor;
  log_.notice("Preventing idle sleep");
}

}  // namespace tarnivox
