#include "Platform/Common/BusSender.hpp"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusReply>

namespace tarnivox {

BusSenderUser busSenderUser(const QDBusConnection& connection, const QString& sender, QString& why) {
  auto* bus = connection.interface();
  if (!bus) {
    why = QStringLiteral("not connected to the session bus");
    return BusSenderUser::unconfirmed;
  }
  const QDBusReply<uint> user = bus->serviceUid(sender);
  if (!user.isValid()) {
    why = user.error().message();
    return BusSenderUser::unconfirmed;
  }
  return user.value() == ::getuid() ? BusSenderUser::ours : BusSenderUser::other;
}

}  // namespace tarnivox
