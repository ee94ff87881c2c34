#pragma once
// The automation actions on the D-Bus session bus: the interface "io.tarnivox.Tarnivox.Intents"
// at "/io/tarnivox/Tarnivox/Intents". `Perform(s action, a{sv} parameters)` runs one of the
// thirteen actions by its type name (entities by identifier), `PerformWidget` one of the widget
// actions; `Displays()`, `Presets(s matching)` and `Inputs()` answer the queries as (identifier,
// title, subtitle); `Shortcuts()` lists the shortcuts as (action, short title, symbol, phrases);
// `SetFocusFilter(b)` performs the Focus filter. `ShortcutsChanged` tells that the shortcut
// phrases changed, `WidgetsReload` that the widgets should read their snapshot again.
//
// Only programs of our own user may call: a caller the bus reports as another user, or that it
// cannot confirm, is refused with one log line. Every call is logged. A request that does not
// read is refused with InvalidArgs and its sentence; a command's failure is an error with the
// executor's Russian text.

#include <functional>

#include <QCoroTask>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "App/Intents/AppDependencyManager.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Common/PropertyValue.hpp"

namespace tarnivox {

// One choice of a query: (identifier, title, subtitle).
struct BusEntity {
  QString id;
  QString title;
  QString subtitle;
};
// One shortcut: (action, short title, symbol, phrases).
struct BusShortcut {
  QString action;
  QString shortTitle;
  QString symbol;
  QStringList phrases;
};

}  // namespace tarnivox

Q_DECLARE_METATYPE(tarnivox::BusEntity)
Q_DECLARE_METATYPE(tarnivox::BusShortcut)

namespace tarnivox {

QDBusArgument& operator<<(QDBusArgument& argument, const BusEntity& entity);
const QDBusArgument& operator>>(const QDBusArgument& argument, BusEntity& entity);
QDBusArgument& operator<<(QDBusArgument& argument, const BusShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, BusShortcut& shortcut);

class IntentsBusService : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.tarnivox.Tarnivox.Intents")

 public:
  static constexpr std::string_view serviceName = "io.tarnivox.Tarnivox";
  static constexpr std::string_view objectPath = "/io/tarnivox/Tarnivox/Intents";
  static constexpr std::string_view interfaceName = "io.tarnivox.Tarnivox.Intents";
  static constexpr std::string_view failureError = "io.tarnivox.Tarnivox.Intents.Error.Failed";

  // `presetNames` gives the names the shortcut phrases use.
  IntentsBusService(const AppDependencyManager& dependencies, QObject* parent = nullptr);
  ~IntentsBusService() override;

  // Registers the object on the connection (and, when `ownName`, the name); false when the bus
  // refused, which is logged.
  bool registerOn(QDBusConnection connection, bool ownName);

  // The bus's values as parameters: booleans, integers of every width (unsigned ones above the
  // 64-bit signed range refused), doubles and strings. Throws IntentRequestError for any other
  // kind.
  static PropertyDictionary parameters(const QVariantMap& values);

  // Tells callers that the shortcut phrases changed, and the widgets to reload.
  void shortcutsChanged();
  void widgetsReload();

 public slots:
  Q_SCRIPTABLE void Perform(const QString& action, const QVariantMap& parameters);
  Q_SCRIPTABLE void PerformWidget(const QString& intent, const QVariantMap& parameters);
  Q_SCRIPTABLE QList<tarnivox::BusEntity> Displays();
  Q_SCRIPTABLE QList<tarnivox::BusEntity> Presets(const QString& matching);
  Q_SCRIPTABLE QList<tarnivox::BusEntity> Inputs();
  Q_SCRIPTABLE QList<tarnivox::BusShortcut> Shortcuts();
  Q_SCRIPTABLE void SetFocusFilter(bool runsRules);

 signals:
  Q_SCRIPTABLE void ShortcutsChanged();
  Q_SCRIPTABLE void WidgetsReload();

 private:
  // The call being handled, answered later by `respond` (with its connection and message) once
  // the bus has confirmed that its caller is of our user, which is asked without holding the
  // thread; a caller of another user, or one the bus cannot confirm, is refused. Logs the call.
  using Respond = std::function<void(const QDBusConnection&, const QDBusMessage&)>;
  void answerOurs(std::string method, Respond respond);
  QCoro::Task<void> respondWhenAdmitted(std::string method, QDBusConnection connection, QDBusMessage call,
                                        Respond respond);
  // Starts a request's work (reading the request may throw IntentRequestError, which is answered
  // with InvalidArgs) and answers the call once the work is done.
  static void answer(const QDBusConnection& connection, const QDBusMessage& call,
                     const std::function<QCoro::Task<void>()>& start);
  // The executor for a query; null (with the error sent) when none is registered.
  AppCommandExecutor* queryExecutor(const QDBusConnection& connection, const QDBusMessage& call);

  const AppDependencyManager& dependencies_;
  QDBusConnection connection_{QString()};
  Logger log_{"Intents"};
};

}  // namespace tarnivox
