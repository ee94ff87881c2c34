/*
 * Opens and closes private bus connections and finds the caller's logind session. The reply
 * awaited from askOwnSession is meant for sessionPathIn, which turns it into a usable path.
 */
#include "Linux/Session/Login1.hpp"

#include <QDBusMessage>
#include <QDBusObjectPath>

#include <atomic>

#include "Platform/Common/BusCall.hpp"

namespace tarnivox {

QDBusConnection Login1::connect(const QString& address, const QString& name) {
  static std::atomic<unsigned> made{0};
  // Qt returns the existing connection for a name already in use, so the counter, shared by all
  // callers, keeps the names apart.
  const QString unique = name + QStringLiteral(" ") + QString::number(++made);
  return address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, unique)
                           : QDBusConnection::connectToBus(address, unique);
}

// The caller's handle is emptied first, because Qt keeps a connection open while an object still
// refers to it.
void Login1::disconnect(QDBusConnection& connection) {
  const QString name = connection.name();
  connection = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(name);
}

QString Login1::sessionPathIn(const QDBusMessage& reply) {
  // An error, a different argument or a foreign path ends in the alias.
  if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
    const auto path = reply.arguments().front().value<QDBusObjectPath>().path();
    if (path.startsWith(QStringLiteral("/org/freedesktop/login1/session/"))) return path;
  }
  return QString::fromLatin1(autoSessionPath);
}

QCoro::Task<QDBusMessage> Login1::askOwnSession(QDBusConnection connection, int timeoutMs) {
  auto message = QDBusMessage::createMethodCall(service, managerPath, managerInterface, QStringLiteral("GetSession"));
  message << QStringLiteral("auto");
  co_return co_await awaitBusCall(std::move(connection), std::move(message), timeoutMs);
}

}  // namespace tarnivox
