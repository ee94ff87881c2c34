/*
 * Asks the bus daemon for the user id behind a sender's bus name and compares it with this
 * process's own; a failed call or a malformed reply ends as unconfirmed, with the reason in the
 * check.
 */
#include "Platform/Common/BusSender.hpp"

#include <unistd.h>

#include "Platform/Common/BusCall.hpp"

namespace tarnivox {

QCoro::Task<BusSenderCheck> askBusSenderUser(QDBusConnection connection, QString sender, int timeoutMs) {
  auto message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                QStringLiteral("/org/freedesktop/DBus"),
                                                QStringLiteral("org.freedesktop.DBus"),
                                                QStringLiteral("GetConnectionUnixUser"));
  message << sender;
  const auto reply = co_await awaitBusCall(std::move(connection), std::move(message), timeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage) co_return BusSenderCheck{BusSenderUser::unconfirmed, reply.errorMessage()};
  // The type is checked first because toUInt() turns a value it cannot convert into 0, which would
  // equal getuid() in a process run by root.
  if (reply.arguments().size() != 1 || reply.arguments().front().metaType() != QMetaType::fromType<uint>())
    co_return BusSenderCheck{BusSenderUser::unconfirmed, QStringLiteral("the bus gave no user id")};
  co_return BusSenderCheck{reply.arguments().front().toUInt() == ::getuid() ? BusSenderUser::ours : BusSenderUser::other,
                           {}};
}

}  // namespace tarnivox
