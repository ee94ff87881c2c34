#pragma once
// A D-Bus method call awaited without holding the thread: the reply, or an error message
// (org.freedesktop.DBus.Error.NoReply when none came within `timeoutMs`, Disconnected at once on a
// connection that is down, which might otherwise never end the call). Main thread only.

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>

namespace tarnivox {

QCoro::Task<QDBusMessage> awaitBusCall(QDBusConnection connection, QDBusMessage message, int timeoutMs);

}  // namespace tarnivox
