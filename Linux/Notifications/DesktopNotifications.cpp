/*
 * Sends each notice as an asynchronous Notify call and hands the outcome to the caller's callback
 * from a watcher. The watchers belong to calls_, whose end drops the answers still awaited.
 */
#include "Linux/Notifications/DesktopNotifications.hpp"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tarnivox {

DesktopNotifications::DesktopNotifications(const QString& sessionBusAddress)
    : bus_(QDBusConnection::SessionBus, sessionBusAddress, QStringLiteral("desktop notifications")),
      calls_(std::make_unique<QObject>()) {}

DesktopNotifications::~DesktopNotifications() = default;

void DesktopNotifications::post(const std::string& title, const std::string& body,
                                std::function<void(std::optional<std::uint32_t>)> done) {
  if (!bus_.isConnected()) {
    log_.error("Notice not shown: the session bus cannot be reached");
    // On this path the callback runs before post() returns; otherwise it runs later, from the
    // event loop.
    if (done) done(std::nullopt);
    return;
  }
  auto message = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                QString::fromLatin1(interface), QStringLiteral("Notify"));
  // The integer types are spelled out because D-Bus matches the signature exactly. 0 replaces no
  // earlier notice, the empty values mean no icon, actions or hints, and -1 leaves the time-out to
  // the server.
  message << QString::fromLatin1(applicationName) << quint32(0) << QString() << QString::fromStdString(title)
          << QString::fromStdString(body) << QStringList() << QVariantMap() << qint32(-1);
  auto* watcher = new QDBusPendingCallWatcher(bus_.get().asyncCall(message), calls_.get());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, calls_.get(),
                   [this, done = std::move(done)](QDBusPendingCallWatcher* call) {
                     // Deleted later, as the watcher is still emitting its signal here.
                     call->deleteLater();
                     const QDBusPendingReply<quint32> reply = *call;
                     if (reply.isError()) {
                       log_.error("Notice not shown: {}", reply.error().message().toStdString());
                       if (done) done(std::nullopt);
                       return;
                     }
                     if (done) done(reply.value());
                   });
}

}  // namespace tarnivox
