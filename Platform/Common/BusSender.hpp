#pragma once
// Who sent a message on the session bus, as far as the bus can tell: only programs of this user
// may drive the application. The bus is asked while the message is handled, without holding the
// thread and for at most `timeoutMs`; a sender that has left the bus by then, or that the bus
// cannot name in time, is unconfirmed, and refused like another user's: a bus may admit other
// users too.

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>

namespace tarnivox {

enum class BusSenderUser { ours, other, unconfirmed };

struct BusSenderCheck {
  BusSenderUser user = BusSenderUser::unconfirmed;
  QString why;  // what kept the bus from confirming the sender
};

QCoro::Task<BusSenderCheck> askBusSenderUser(QDBusConnection connection, QString sender, int timeoutMs = 5000);

}  // namespace tarnivox
