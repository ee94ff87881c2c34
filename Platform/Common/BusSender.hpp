#pragma once
// Who sent a message on the session bus, as far as the bus can tell: only programs of this user
// may drive the application. The bus is asked while the message is handled; a sender that has
// left the bus by then, or that the bus cannot name, is unconfirmed, and refused like another
// user's: a bus may admit other users too.

#include <QDBusConnection>
#include <QString>

namespace tarnivox {

enum class BusSenderUser { ours, other, unconfirmed };

// `why` says what kept the bus from confirming the sender.
BusSenderUser busSenderUser(const QDBusConnection& connection, const QString& sender, QString& why);

}  // namespace tarnivox
