#pragma once
// systemd-logind on the system bus: its names, a connection to the bus at a given address, and
// the caller's own session.
//
// The own session is asked for with GetSession("auto"): the real manager answers with the
// session's own path (/org/freedesktop/login1/session/_32), on which its signals arrive; a
// manager that cannot tell (a caller outside any session, or a stand-in that knows no such
// method) leaves the well-known alias /org/freedesktop/login1/session/auto, which the real
// manager resolves for method calls.

#include <QDBusConnection>
#include <QString>

#include <QCoroTask>

namespace tarnivox {

struct Login1 {
  static constexpr const char* service = "org.freedesktop.login1";
  static constexpr const char* managerPath = "/org/freedesktop/login1";
  static constexpr const char* managerInterface = "org.freedesktop.login1.Manager";
  static constexpr const char* sessionInterface = "org.freedesktop.login1.Session";
  static constexpr const char* autoSessionPath = "/org/freedesktop/login1/session/auto";
  static constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

  // A connection of its own (named `name` plus a number, so that no two callers share one) to
  // the bus at `address`, or to the system bus when `address` is empty. Check isConnected().
  static QDBusConnection connect(const QString& address, const QString& name);
  // Ends a connection made by connect().
  static void disconnect(QDBusConnection& connection);
  // GetSession("auto"), awaited for at most `timeoutMs` without holding the thread
  // (awaitBusCall).
  static QCoro::Task<QDBusMessage> askOwnSession(QDBusConnection connection, int timeoutMs);
  // The path in GetSession's reply, or the alias.
  static QString sessionPathIn(const QDBusMessage& reply);
};

}  // namespace tarnivox
