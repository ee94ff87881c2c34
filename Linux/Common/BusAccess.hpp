#pragma once
// How the real facilities reach the system's and the session's D-Bus: a connection of their own
// (named, so that it can be closed when the facility goes), to the real bus by default or to the
// bus at an address that tests give; and the relay that hands a bus signal to a function.

#include <functional>
#include <optional>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace tarnivox {

class OwnBusConnection {
 public:
  // The bus of `kind` when `address` is empty, else the bus at `address`. `purpose` names the
  // connection in Qt's registry (made unique here).
  OwnBusConnection(QDBusConnection::BusType kind, const QString& address, const QString& purpose);
  ~OwnBusConnection();
  OwnBusConnection(const OwnBusConnection&) = delete;
  OwnBusConnection& operator=(const OwnBusConnection&) = delete;

  QDBusConnection& get() { return connection_; }
  bool isConnected() const { return connection_.isConnected(); }

 private:
  QString name_;
  QDBusConnection connection_;
};

// Receives bus signals through its slot and calls `onSignal` with each, on the main thread.
class BusSignalRelay : public QObject {
  Q_OBJECT

 public:
  explicit BusSignalRelay(std::function<void(const QDBusMessage&)> onSignal) : onSignal_(std::move(onSignal)) {}

 public slots:
  void received(const QDBusMessage& message);

 private:
  std::function<void(const QDBusMessage&)> onSignal_;
};

// The interface and the changed properties of an org.freedesktop.DBus.Properties
// PropertiesChanged signal, with the names of the invalidated ones; nothing when the signal's
// arguments are not (s, a{sv}, as).
struct ChangedProperties {
  QString interface;
  QVariantMap changed;
  QStringList invalidated;
};
std::optional<ChangedProperties> changedProperties(const QDBusMessage& message);

// A property map from a GetAll reply (a{sv}); empty when the reply is an error or of another kind.
QVariantMap propertyMap(const QDBusMessage& reply);

}  // namespace tarnivox
