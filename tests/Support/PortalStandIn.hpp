#pragma once
// The desktop portal's stand-in on a bus of the test's own: python3-dbusmock's object at
// /org/freedesktop/portal/desktop under org.freedesktop.portal.Desktop, with the ScreenCast
// methods (portal_stand_in.py) and, when asked, the GlobalShortcuts ones
// (portal_shortcuts_stand_in.py). The test sets the answers with `exec` (Python run on the mock,
// `self` being the object) and reads the calls the portal received with `calls`.
//
//   PortalStandIn portal(bus.address(), PortalStandIn::screenCast);
//   portal.exec("self.start_code = 1");

#include <QDBusObjectPath>
#include <QFile>

#include <string>
#include <vector>

#include "Support/DBusMock.hpp"
#include "Support/DBusMockCalls.hpp"
#include "Support/SourcePath.hpp"

namespace tarnivox::testing {

class PortalStandIn {
 public:
  enum Offers { screenCast, screenCastAndShortcuts };
  static constexpr char path[] = "/org/freedesktop/portal/desktop";

  PortalStandIn(const QString& busAddress, Offers offers)
      : mock_(busAddress, "org.freedesktop.portal.Desktop",
              DBusMock::Plain{path, "org.freedesktop.portal.ScreenCast"}) {
    if (!mock_.isRunning()) return;
    mock_.mock(path, "AddMethod",
               {"org.freedesktop.DBus.Mock", "Exec", "s", "",
                "exec(args[0], {'self': self, 'dbus': dbus, 'objects': objects})"});
    if (!run("portal_stand_in.py")) return;
    if (offers == screenCastAndShortcuts) run("portal_shortcuts_stand_in.py");
  }

  bool isRunning() const { return mock_.isRunning() && why_.empty(); }
  std::string whyNotRunning() const { return why_.empty() ? mock_.whyNotRunning() : why_; }

  // Runs Python on the mock; false, with the reason kept, when it raised.
  bool exec(const QString& code) {
    const auto reply = mock_.mock(path, "Exec", {code});
    if (reply.type() == QDBusMessage::ErrorMessage) why_ = reply.errorMessage().toStdString();
    return reply.type() != QDBusMessage::ErrorMessage;
  }
  // The answers' client: the Request paths are made from its unique name.
  bool serve(const QDBusConnection& client) { return exec("self.sender = '" + client.baseService() + "'"); }

  // The calls the portal received, oldest first; only those of `method` when one is named.
  std::vector<RecordedCall> calls(const QString& method = {}) {
    auto all = recordedCalls(mock_, path);
    if (!method.isEmpty()) std::erase_if(all, [&](const RecordedCall& call) { return call.method != method; });
    return all;
  }
  // The options map (the last argument) of a recorded call.
  static QVariantMap options(const RecordedCall& call) {
    if (call.arguments.isEmpty()) return {};
    const QVariant last = call.arguments.constLast();
    return last.canConvert<QDBusArgument>() ? qdbus_cast<QVariantMap>(last.value<QDBusArgument>()) : last.toMap();
  }
  // Emits a signal of the portal's object.
  void emitSignal(const QString& interface, const QString& name, const QString& signature, const QVariantList& values) {
    mock_.mock(path, "EmitSignal", {interface, name, signature, values});
  }
  DBusMock& mock() { return mock_; }

  // Whether the bus at `busAddress` would start a real portal for the name (a machine with
  // xdg-desktop-portal installed): a session without a portal cannot be staged on it then.
  static bool realPortalActivatable(const QString& busAddress) {
    auto bus = QDBusConnection::connectToBus(busAddress, "portal activation check");
    const auto names = bus.interface()->activatableServiceNames().value();
    QDBusConnection::disconnectFromBus("portal activation check");
    return names.contains("org.freedesktop.portal.Desktop");
  }

 private:
  bool run(const char* script) {
    QFile file(QString::fromStdString((sourcePath(__FILE__).parent_path() / script).string()));
    if (!file.open(QIODevice::ReadOnly)) {
      why_ = std::string("cannot read ") + script;
      return false;
    }
    return exec(QString::fromUtf8(file.readAll()));
  }

  DBusMock mock_;
  std::string why_;
};

}  // namespace tarnivox::testing
