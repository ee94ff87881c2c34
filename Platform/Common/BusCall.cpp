#include "Platform/Common/BusCall.hpp"

#include <QDBusPendingCallWatcher>

#include "Entities/Services/Common/MainThreadCompletion.hpp"

namespace tarnivox {

QCoro::Task<QDBusMessage> awaitBusCall(QDBusConnection connection, QDBusMessage message, int timeoutMs) {
  if (!connection.isConnected())
    co_return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
                                       QStringLiteral("not connected to the bus"));
  // The bus always ends a call: with its reply, an error, or NoReply after the time-out.
  const auto call = [&](const MainThreadCompletion<QDBusMessage>::Complete& complete) {
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(message, timeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, complete] {
      complete(watcher->reply());
      watcher->deleteLater();
    });
  };
  co_return co_await MainThreadCompletion<QDBusMessage>(call);
}

}  // namespace tarnivox
