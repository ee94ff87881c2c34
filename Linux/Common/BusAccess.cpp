/*
 * Opens separately named D-Bus connections and unpacks property maps from messages. Both message
 * functions check the arguments' types first and share mapOf(), so a message of another shape
 * gives nothing or an empty map.
 */
#include "Linux/Common/BusAccess.hpp"

#include <QDBusArgument>
#include <QDBusMetaType>

#include <atomic>

namespace tarnivox {

namespace {

QVariantMap mapOf(const QVariant& value) {
  // Qt hands over a received map still packed in a QDBusArgument; the plain map is the other form
  // accepted.
  if (value.canConvert<QDBusArgument>()) {
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::MapType || argument.currentSignature() != QLatin1String("a{sv}"))
      return {};
    return qdbus_cast<QVariantMap>(argument);
  }
  if (value.metaType() == QMetaType::fromType<QVariantMap>()) return value.toMap();
  return {};
}

}  // namespace

OwnBusConnection::OwnBusConnection(QDBusConnection::BusType kind, const QString& address, const QString& purpose)
    : name_([&] {
        // connectToBus() returns the existing connection for a known name, so the number keeps two
        // users of one purpose apart.
        static std::atomic<unsigned> serial{0};
        return purpose + QStringLiteral(" #") + QString::number(++serial);
      }()),
      connection_(address.isEmpty() ? QDBusConnection::connectToBus(kind, name_)
                                    : QDBusConnection::connectToBus(address, name_)) {}

OwnBusConnection::~OwnBusConnection() {
  // Our reference goes first, as Qt closes a connection only after its last reference is dropped.
  connection_ = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(name_);
}

void BusSignalRelay::received(const QDBusMessage& message) {
  if (onSignal_) onSignal_(message);
}

std::optional<ChangedProperties> changedProperties(const QDBusMessage& message) {
  const auto arguments = message.arguments();
  if (arguments.size() < 2 || arguments[0].metaType() != QMetaType::fromType<QString>()) return std::nullopt;
  ChangedProperties result{arguments[0].toString(), mapOf(arguments[1]), {}};
  // A missing third argument just leaves the list empty.
  if (arguments.size() > 2 && arguments[2].metaType() == QMetaType::fromType<QStringList>())
    result.invalidated = arguments[2].toStringList();
  return result;
}

QVariantMap propertyMap(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return mapOf(reply.arguments().constFirst());
}

}  // namespace tarnivox
