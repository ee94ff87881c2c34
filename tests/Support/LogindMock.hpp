#pragma once
// systemd-logind for a test: a private bus with python3-dbusmock's logind template, a seat and
// the user's own session, which answers SetBrightness (recorded, or refused on request) and has
// the LockedHint and Active properties; the manager has LidClosed. Header only.
//
// The template's GetSession answers /org/freedesktop/login1/session/<argument>. With a session
// id other than "auto", GetSession("auto") is made to answer that session's own path, as the
// real manager does; with `knowsGetSession` false, GetSession fails, as from a caller outside
// any session, and the session is the one at the alias .../session/auto.
//
//   testing::LogindMock logind("c2");
//   if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
//   logind.emitManagerSignal("PrepareForSleep", "b", {false});

#include <unistd.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

#include <memory>
#include <string>
#include <vector>

#include "Support/DBusMock.hpp"
#include "Support/PrivateBus.hpp"

namespace tarnivox::testing {

class LogindMock {
 public:
  static constexpr const char* manager = "/org/freedesktop/login1";
  static constexpr const char* managerInterface = "org.freedesktop.login1.Manager";
  static constexpr const char* sessionInterface = "org.freedesktop.login1.Session";

  explicit LogindMock(const QString& sessionID = QStringLiteral("c2"), bool knowsGetSession = true)
      : mock_(std::make_unique<DBusMock>(bus_.address(), "logind", "org.freedesktop.login1")),
        sessionPath_("/org/freedesktop/login1/session/" + sessionID) {
    if (!mock_->isRunning()) return;
    const auto added = mock_->mock(manager, "AddSession",
                                   {sessionID, QStringLiteral("seat0"), static_cast<quint32>(::getuid()),
                                    QStringLiteral("tester"), true});
    if (added.type() == QDBusMessage::ErrorMessage) {
      failure_ = "AddSession failed: " + added.errorMessage().toStdString();
      return;
    }
    if (!knowsGetSession)
      addMethod(manager, managerInterface, "GetSession", "s", "o",
                "raise dbus.exceptions.DBusException('No session for this caller', "
                "name='org.freedesktop.login1.NoSessionForPID')");
    else if (sessionID != QLatin1String("auto"))
      addMethod(manager, managerInterface, "GetSession", "s", "o",
                "ret = '" + sessionPath_ + "' if args[0] == 'auto' else '/org/freedesktop/login1/session/' + args[0]");
    answerSetBrightness();
    const auto lid = mock_->mock(manager, "AddProperty", {QString(managerInterface), QStringLiteral("LidClosed"),
                                                          QVariant::fromValue(QDBusVariant(false))});
    if (lid.type() == QDBusMessage::ErrorMessage) failure_ = "AddProperty failed: " + lid.errorMessage().toStdString();
  }

  bool isRunning() const { return mock_->isRunning() && failure_.empty(); }
  std::string whyNotRunning() const { return mock_->isRunning() ? failure_ : mock_->whyNotRunning(); }
  const QString& address() const { return bus_.address(); }
  const QString& sessionPath() const { return sessionPath_; }
  DBusMock& mock() { return *mock_; }

  // SetBrightness on the session records its call and succeeds …
  void answerSetBrightness() { addMethod(sessionPath_, sessionInterface, "SetBrightness", "ssu", "", ""); }
  // … or records it and fails with this D-Bus error.
  void refuseSetBrightness(const QString& errorName, const QString& message) {
    addMethod(sessionPath_, sessionInterface, "SetBrightness", "ssu", "",
              "raise dbus.exceptions.DBusException('" + message + "', name='" + errorName + "')");
  }
  // The arguments of every SetBrightness call so far, oldest first.
  std::vector<QVariantList> setBrightnessCalls() { return methodCalls(sessionPath_, "SetBrightness"); }
  // How many times the manager was asked for a session (GetSession).
  std::size_t sessionLookups() { return methodCalls(manager, "GetSession").size(); }

  void emitManagerSignal(const QString& name, const QString& signature, const QVariantList& arguments) {
    emitSignal(manager, managerInterface, name, signature, arguments);
  }
  void emitSessionSignal(const QString& name) { emitSignal(sessionPath_, sessionInterface, name, "", {}); }
  // Sets a property the way the service itself would, with PropertiesChanged.
  void setSessionProperty(const QString& name, const QVariant& value) {
    setProperty(sessionPath_, sessionInterface, name, value);
  }
  void setManagerProperty(const QString& name, const QVariant& value) {
    setProperty(manager, managerInterface, name, value);
  }

  // A method of `path` answered by the mock's Python `code` (empty: nothing but the record).
  QDBusMessage addMethod(const QString& path, const QString& interface, const QString& name, const QString& in,
                         const QString& out, const QString& code) {
    return mock_->mock(path, "AddMethod", {interface, name, in, out, code});
  }

 private:
  void emitSignal(const QString& path, const QString& interface, const QString& name, const QString& signature,
                  const QVariantList& arguments) {
    mock_->mock(path, "EmitSignal", {interface, name, signature, QVariant::fromValue(arguments)});
  }
  void setProperty(const QString& path, const QString& interface, const QString& name, const QVariant& value) {
    mock_->call(path, "org.freedesktop.DBus.Properties", "Set",
                {interface, name, QVariant::fromValue(QDBusVariant(value))});
  }
  std::vector<QVariantList> methodCalls(const QString& path, const QString& method) {
    std::vector<QVariantList> calls;
    const auto reply = mock_->mock(path, "GetMethodCalls", {method});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return calls;
    const auto argument = reply.arguments().front().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
      quint64 time = 0;
      QVariantList arguments;
      argument.beginStructure();
      argument >> time >> arguments;
      argument.endStructure();
      for (auto& value : arguments)
        if (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
      calls.push_back(arguments);
    }
    argument.endArray();
    return calls;
  }

  PrivateBus bus_;
  std::unique_ptr<DBusMock> mock_;
  QString sessionPath_;
  std::string failure_;
};

}  // namespace tarnivox::testing
