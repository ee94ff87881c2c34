#pragma once
// On Linux: notices between the user's programs as D-Bus signals on the session bus, in every world.
// Notifications between the programs of the logged-in user, carried as signals on the D-Bus
// session bus. A notification is the signal `Notification` of the interface
// "io.tarnivox.Tarnivox.DistributedNotification" with the arguments (name, object text, user
// info as a{sv}); a sender may leave out the user info, as in the command
// ("io.tarnivox.Tarnivox.command", "tarnivox://open/desk").
//
// One name is observed at a time. A received notification reaches the handler only when its
// object is a string and its sender's user id, as the bus reports it, is ours. The bus is asked
// when the notification is handled, without holding the thread: a sender must still be
// connected then. One that has already
// left (dbus-send leaves right after sending) cannot be confirmed and is refused, as a bus may
// admit other users' connections.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QCoroTask>
#include <QObject>
#include <QVariantList>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Notifications/DistributedNotifier.hpp"

class QDBusMessage;

namespace tarnivox {

class DistributedNotificationChannel : public QObject, public DistributedNotifier {
  Q_OBJECT

 public:
  static constexpr std::string_view interfaceName = "io.tarnivox.Tarnivox.DistributedNotification";
  static constexpr std::string_view signalName = "Notification";
  static constexpr std::string_view objectPath = "/io/tarnivox/Tarnivox";

  explicit DistributedNotificationChannel(QObject* parent = nullptr);
  ~DistributedNotificationChannel() override;

  void post(const std::string& name, const PropertyDictionary& userInfo) override;
  void observe(const std::string& name, std::function<void(std::string)> handler) override;
  void stopObserving() override;

  // The object text of a received notification's arguments when it is of the observed name;
  // nothing when the arguments are not (name, object, …) as strings.
  static std::optional<std::string> notifiedObject(const QVariantList& arguments, std::string_view observed);

 private slots:
  void received(const QDBusMessage& message);

 private:
  void disconnectFromBus();
  // Hands the object to the handler once the bus has confirmed that the sender is of our user
  // (asked without holding the thread).
  QCoro::Task<void> deliverFromOurUser(QString sender, std::string object);

  std::function<void(std::string)> handler_;
  std::string observedName_;
  bool connected_ = false;
  Logger logger_{"Notifications"};
};

}  // namespace tarnivox
