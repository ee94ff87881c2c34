#include "Platform/Notifications/DistributedNotificationChannel.hpp"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QTimer>
#include <QVariantMap>

namespace tarnivox {

namespace {

QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The user info's strings and integers (the kinds notifications carry); other kinds are left out.
QVariantMap toVariantMap(const PropertyDictionary& userInfo) {
  QVariantMap map;
  for (const auto& [key, value] : userInfo) {
    if (const auto* text = value.get<std::string>()) map.insert(qtext(key), qtext(*text));
    else if (const auto* number = value.get<std::int64_t>()) map.insert(qtext(key), QVariant::fromValue<qlonglong>(*number));
  }
  return map;
}

// Only programs of this user may send us commands, as the bus tells. A sender that has already
// left the bus (dbus-send leaves right after sending) can no longer be asked about; then the
// bus's own user decides, since a session bus admits only connections of the user it runs for.
bool isFromOurUser(const QString& sender) {
  auto* bus = QDBusConnection::sessionBus().interface();
  if (!bus) return false;
  QDBusReply<uint> user = bus->serviceUid(sender);
  if (!user.isValid() && user.error().name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
    user = bus->serviceUid(QStringLiteral("org.freedesktop.DBus"));
  return user.isValid() && user.value() == ::getuid();
}

}  // namespace

DistributedNotificationChannel::DistributedNotificationChannel(QObject* parent) : QObject(parent) {}

DistributedNotificationChannel::~DistributedNotificationChannel() { disconnectFromBus(); }

void DistributedNotificationChannel::post(const std::string& name, const PropertyDictionary& userInfo) {
  auto message = QDBusMessage::createSignal(qtext(objectPath), qtext(interfaceName), qtext(signalName));
  message << QString::fromStdString(name) << QString() << toVariantMap(userInfo);
  QDBusConnection::sessionBus().send(message);
}

void DistributedNotificationChannel::observe(const std::string& name, std::function<void(std::string)> handler) {
  disconnectFromBus();
  handler_ = std::move(handler);
  observedName_ = name;
  connected_ = QDBusConnection::sessionBus().connect(QString(), QString(), qtext(interfaceName), qtext(signalName), this,
                                                      SLOT(received(QDBusMessage)));
  if (!connected_) logger_.error("Cannot observe {} on the session bus", name);
}

void DistributedNotificationChannel::stopObserving() {
  disconnectFromBus();
  handler_ = nullptr;
  observedName_.clear();
}

void DistributedNotificationChannel::disconnectFromBus() {
  if (!connected_) return;
  QDBusConnection::sessionBus().disconnect(QString(), QString(), qtext(interfaceName), qtext(signalName), this,
                                           SLOT(received(QDBusMessage)));
  connected_ = false;
}

void DistributedNotificationChannel::received(const QDBusMessage& message) {
  const auto arguments = message.arguments();
  if (arguments.size() < 2 || arguments[0].metaType() != QMetaType::fromType<QString>() ||
      arguments[1].metaType() != QMetaType::fromType<QString>())
    return;
  if (arguments[0].toString().toStdString() != observedName_) return;

  if (!isFromOurUser(message.service())) {
    logger_.error("Refused a notification from a sender of another user");
    return;
  }
  QTimer::singleShot(0, this, [this, object = arguments[1].toString().toStdString()] {
    if (handler_) handler_(object);
  });
}

}  // namespace tarnivox
