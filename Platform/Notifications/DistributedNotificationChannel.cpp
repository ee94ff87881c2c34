/*
 * Sends and receives named notifications as session bus signals. An incoming signal passes through
 * received, which checks its shape and name, and then through a coroutine that asks the bus who
 * sent it before calling the handler. The handler, the observed name and the connection flag are
 * shared by these steps, and observing a new name replaces all three.
 */
#include "Platform/Notifications/DistributedNotificationChannel.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QPointer>
#include <QVariantMap>

#include "Platform/Common/BusSender.hpp"

namespace tarnivox {

namespace {

QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The user info's strings and integers (the kinds notifications carry); other kinds are left out.
QVariantMap toVariantMap(const PropertyDictionary& userInfo) {
  QVariantMap map;
  for (const auto& [key, value] : userInfo) {
    // A value is tried as text first, then as a 64-bit integer; a value that is neither adds no
    // key to the map.
    if (const auto* text = value.get<std::string>()) map.insert(qtext(key), qtext(*text));
    else if (const auto* number = value.get<std::int64_t>()) map.insert(qtext(key), QVariant::fromValue<qlonglong>(*number));
  }
  return map;
}

}  // namespace

DistributedNotificationChannel::DistributedNotificationChannel(QObject* parent) : QObject(parent) {}

DistributedNotificationChannel::~DistributedNotificationChannel() { disconnectFromBus(); }

void DistributedNotificationChannel::post(const std::string& name, const PropertyDictionary& userInfo) {
  auto message = QDBusMessage::createSignal(qtext(objectPath), qtext(interfaceName), qtext(signalName));
  // The user info goes third because receivers read the name and the object text from the first
  // two positions.
  message << QString::fromStdString(name) << QString() << toVariantMap(userInfo);
  QDBusConnection::sessionBus().send(message);
}

void DistributedNotificationChannel::observe(const std::string& name, std::function<void(std::string)> handler) {
  // The previous subscription is dropped first, so connected_ describes just the one made below.
  disconnectFromBus();
  handler_ = std::move(handler);
  observedName_ = name;
  // Sender and path are left open, so signals of any notification name arrive here; notifiedObject
  // does the filtering by name.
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
  // The arguments must repeat those given to connect, or the subscription would not be found and
  // would remain.
  QDBusConnection::sessionBus().disconnect(QString(), QString(), qtext(interfaceName), qtext(signalName), this,
                                           SLOT(received(QDBusMessage)));
  connected_ = false;
}

std::optional<std::string> DistributedNotificationChannel::notifiedObject(const QVariantList& arguments,
                                                                         std::string_view observed) {
  // The exact types are checked because toString() would also convert other kinds, such as
  // numbers, into text. Arguments after the second are ignored.
  if (arguments.size() < 2 || arguments[0].metaType() != QMetaType::fromType<QString>() ||
      arguments[1].metaType() != QMetaType::fromType<QString>())
    return std::nullopt;
  if (arguments[0].toString().toStdString() != observed) return std::nullopt;
  return arguments[1].toString().toStdString();
}

void DistributedNotificationChannel::received(const QDBusMessage& message) {
  auto object = notifiedObject(message.arguments(), observedName_);
  if (!object) return;

  (void)deliverFromOurUser(message.service(), std::move(*object));
}

// Both parameters are taken by value: the coroutine can outlive the message they came from.
QCoro::Task<void> DistributedNotificationChannel::deliverFromOurUser(QString sender, std::string object) {
  const QPointer<DistributedNotificationChannel> self(this);
  const auto check = co_await askBusSenderUser(QDBusConnection::sessionBus(), sender);
  // The channel may be destroyed while the answer is awaited, so no member may be touched before
  // this check.
  if (!self) co_return;
  switch (check.user) {
    case BusSenderUser::ours:
      // The handler is read after the wait, so a stopObserving in the meantime drops the
      // notification.
      if (handler_) handler_(object);
      break;
    case BusSenderUser::other:
      logger_.error("Refused a notification from a sender of another user");
      break;
    case BusSenderUser::unconfirmed:
      logger_.error("Refused a notification whose sender's user cannot be confirmed: {}", check.why.toStdString());
      break;
  }
}

}  // namespace tarnivox
