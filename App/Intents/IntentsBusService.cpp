/*
 * Answers automation calls from the session bus. Each slot hands its work to answerOurs and
 * returns at once; the work runs only after the bus has confirmed the caller's user, and sends the
 * reply itself. Queries reply directly from the executor's lists, while Perform and PerformWidget
 * go through answer, which separates a request that cannot be read from a command that fails
 * later. Since replies come after the slot has returned, everything they need is copied along with
 * the call.
 */
#include "App/Intents/IntentsBusService.hpp"

#include <limits>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QPointer>

#include "App/Intents/AppCommandExecutor.hpp"
#include "App/Intents/AppIntents.hpp"
#include "App/Intents/IntentQueries.hpp"
#include "Platform/Widgets/WidgetActions.hpp"
#include "Entities/Intent/AppShortcuts.hpp"
#include "Entities/Intent/WidgetIntent.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Platform/Common/BusSender.hpp"

namespace tarnivox {

// The write order fixes the wire signature, three strings as (sss), and the reader below must take
// the fields in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const BusEntity& entity) {
  argument.beginStructure();
  argument << entity.id << entity.title << entity.subtitle;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, BusEntity& entity) {
  argument.beginStructure();
  argument >> entity.id >> entity.title >> entity.subtitle;
  argument.endStructure();
  return argument;
}

// Travels as (sssas): the phrases are a nested string array after three strings. Changing the
// order or a type changes the interface for its callers.
QDBusArgument& operator<<(QDBusArgument& argument, const BusShortcut& shortcut) {
  argument.beginStructure();
  argument << shortcut.action << shortcut.shortTitle << shortcut.symbol << shortcut.phrases;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, BusShortcut& shortcut) {
  argument.beginStructure();
  argument >> shortcut.action >> shortcut.shortTitle >> shortcut.symbol >> shortcut.phrases;
  argument.endStructure();
  return argument;
}

namespace {

QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

constexpr auto invalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";

// Runs the work and answers the call it came with once it is done.
QCoro::Task<void> replyWhenDone(QDBusConnection connection, QDBusMessage call, QCoro::Task<void> work) {
  // The connection, the message and the task are coroutine parameters taken by value, so they live
  // in its frame until the reply is sent, long after the slot has returned.
  try {
    co_await std::move(work);
    connection.send(call.createReply());
  } catch (const AppCommandExecutor::Failure& failure) {
    // Failure derives from std::exception, so its handler has to come first. Both handlers answer
    // with the same error name; only the source of the text differs.
    connection.send(call.createErrorReply(qtext(IntentsBusService::failureError), qtext(failure.text())));
  } catch (const std::exception& error) {
    connection.send(call.createErrorReply(qtext(IntentsBusService::failureError), QString::fromStdString(error.what())));
  }
}

}  // namespace

IntentsBusService::IntentsBusService(const AppDependencyManager& dependencies, QObject* parent)
    : QObject(parent), dependencies_(dependencies) {
  // Qt D-Bus needs these registrations before it can marshal the types, and a list counts as a
  // type of its own beside its element.
  qDBusRegisterMetaType<BusEntity>();
  qDBusRegisterMetaType<QList<BusEntity>>();
  qDBusRegisterMetaType<BusShortcut>();
  qDBusRegisterMetaType<QList<BusShortcut>>();
}

IntentsBusService::~IntentsBusService() {
  // The connection starts as an unconnected one, so a service that was never registered has
  // nothing to undo here.
  if (!connection_.isConnected()) return;
  connection_.unregisterObject(qtext(objectPath));
}

bool IntentsBusService::registerOn(QDBusConnection connection, bool ownName) {
  // Kept for the destructor, which takes the object off this same connection.
  connection_ = connection;
  // Only members marked Q_SCRIPTABLE are exported, so an ordinary slot or signal added to the
  // class stays off the bus.
  if (!connection.registerObject(qtext(objectPath), qtext(interfaceName), this,
                                 QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals)) {
    log_.error("Cannot offer the automation actions on the session bus: {}",
               connection.lastError().message().toStdString());
    return false;
  }
  // With ownName false the object is offered without claiming the well-known name, and callers
  // reach it by the connection's unique name.
  if (ownName && !connection.registerService(qtext(serviceName))) {
    log_.error("Cannot take the name {} on the session bus: {}", serviceName,
               connection.lastError().message().toStdString());
    return false;
  }
  return true;
}

PropertyDictionary IntentsBusService::parameters(const QVariantMap& values) {
  PropertyDictionary out;
  for (auto it = values.begin(); it != values.end(); ++it) {
    const auto name = it.key().toStdString();
    const auto& value = it.value();
    // Chooses by the exact type that arrived, without converting: the string "1" stays a string
    // and does not become a number or a boolean.
    switch (value.metaType().id()) {
      case QMetaType::Bool:
        out.emplace(name, value.toBool());
        break;
      case QMetaType::UChar:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
        // Each type listed above fits into 64 signed bits, so this needs no range check, unlike
        // the unsigned 64-bit case below.
        out.emplace(name, static_cast<std::int64_t>(value.toLongLong()));
        break;
      case QMetaType::ULongLong: {
        const auto number = value.toULongLong();
        // 9223372036854775807 still passes; 9223372036854775808 is refused, because the cast would
        // turn it into a negative number.
        if (number > static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max()))
          throw IntentRequestError("Недопустимое значение параметра «" + name + "»");
        out.emplace(name, static_cast<std::int64_t>(number));
        break;
      }
      case QMetaType::Double:
        out.emplace(name, value.toDouble());
        break;
      case QMetaType::QString:
        out.emplace(name, value.toString().toStdString());
        break;
      // Arrays, structures and other compound values end here too. One such parameter refuses the
      // whole request, so no partial dictionary is returned.
      default:
        throw IntentRequestError("Параметр «" + name + "» имеет неподдерживаемый тип");
    }
  }
  return out;
}

// Must be called from within a slot that the bus invoked: connection() and message() come from
// QDBusContext and are valid only during that call, so both are copied into the coroutine here.
void IntentsBusService::answerOurs(std::string method, Respond respond) {
  // Keeps Qt from sending the slot's own return value as the reply; the answer goes out later
  // through the copied message.
  setDelayedReply(true);
  (void)respondWhenAdmitted(std::move(method), connection(), message(), std::move(respond));
}

QCoro::Task<void> IntentsBusService::respondWhenAdmitted(std::string method, QDBusConnection connection,
                                                          QDBusMessage call, Respond respond) {
  const auto sender = call.service();
  log_.notice("{} from {}", method, sender.toStdString());
  // The service can be destroyed while the bus is being asked. The guard is checked right after
  // the wait, before log_ or the respond callback, which may hold this, is touched.
  const QPointer<IntentsBusService> self(this);
  const auto check = co_await askBusSenderUser(connection, sender);
  if (!self) co_return;
  // Only a confirmed caller of our user reaches respond and leaves from there; the other two
  // outcomes log their own reason and share the refusal below.
  switch (check.user) {
    case BusSenderUser::ours:
      respond(connection, call);
      co_return;
    case BusSenderUser::other:
      log_.error("Refused {} from {}: a caller of another user", method, sender.toStdString());
      break;
    case BusSenderUser::unconfirmed:
      log_.error("Refused {} from {}: its user cannot be confirmed: {}", method, sender.toStdString(),
                 check.why.toStdString());
      break;
  }
  // The caller gets one wording for both refusals; which of the two it was stands in the log
  // alone.
  connection.send(call.createErrorReply(QDBusError::AccessDenied, QStringLiteral("Only programs of the same user may call")));
}

void IntentsBusService::answer(const QDBusConnection& connection, const QDBusMessage& call,
                               const std::function<QCoro::Task<void>()>& start) {
  // The optional carries the task out of the try block, so that only the start of the work is
  // covered by the InvalidArgs handler.
  std::optional<QCoro::Task<void>> work;
  try {
    // The request is decoded as an argument, before the coroutine it is passed to begins, so a
    // decoding error is thrown here. An error inside the coroutine is held in its task and comes
    // out at the co_await in replyWhenDone, as a failure.
    work.emplace(start());
  } catch (const IntentRequestError& error) {
    connection.send(call.createErrorReply(qtext(invalidArgs), QString::fromStdString(error.what())));
    return;
  }
  (void)replyWhenDone(connection, call, std::move(*work));
}

void IntentsBusService::Perform(const QString& action, const QVariantMap& parameters) {
  // The name and the parameters are captured by value, because the slot's references end when it
  // returns, before the caller is confirmed.
  answerOurs("Perform " + action.toStdString(), [this, action, parameters](const QDBusConnection& connection,
                                                                           const QDBusMessage& call) {
    answer(connection, call, [&] {
      // Converting the bus values and decoding the action can both throw IntentRequestError, and
      // either way the caller gets InvalidArgs.
      return AppIntents::perform(IntentAction::decode(action.toStdString(), IntentsBusService::parameters(parameters)),
                                 dependencies_);
    });
  });
}

void IntentsBusService::PerformWidget(const QString& intent, const QVariantMap& parameters) {
  // Follows the same path as Perform but ends in WidgetActions, without using the registered
  // executor or this object, so no this is captured.
  answerOurs("PerformWidget " + intent.toStdString(), [intent, parameters](const QDBusConnection& connection, const QDBusMessage& call) {
    answer(connection, call, [&] {
      return WidgetActions::perform(WidgetIntent::decode(intent.toStdString(), IntentsBusService::parameters(parameters)));
    });
  });
}

// A null result means that the call has already been answered: the query must return without
// sending a second reply.
AppCommandExecutor* IntentsBusService::queryExecutor(const QDBusConnection& connection, const QDBusMessage& call) {
  auto* executor = dependencies_.executor();
  if (!executor)
    connection.send(call.createErrorReply(qtext(failureError), qtext(AppCommandExecutor::Failure::unavailable().text())));
  return executor;
}

QList<BusEntity> IntentsBusService::Displays() {
  answerOurs("Displays", [this](const QDBusConnection& connection, const QDBusMessage& call) {
    const auto* executor = queryExecutor(connection, call);
    if (!executor) return;
    QList<BusEntity> out;
    for (const auto& entity : DisplayQuery{*executor}.allEntities())
      out.push_back({QString::fromStdString(entity.id), QString::fromStdString(entity.name), QString()});
    connection.send(call.createReply(QVariant::fromValue(out)));
  });
  // This value is never sent, as the reply is delayed. The return type still matters, because Qt
  // derives the method's published signature from it; the same holds for the other queries.
  return {};
}

QList<BusEntity> IntentsBusService::Presets(const QString& matching) {
  answerOurs("Presets", [this, matching](const QDBusConnection& connection, const QDBusMessage& call) {
    const auto* executor = queryExecutor(connection, call);
    if (!executor) return;
    QList<BusEntity> out;
    const PresetQuery query{*executor};
    // An empty text lists all presets; any other text goes through the name search.
    for (const auto& entity : matching.isEmpty() ? query.suggestedEntities() : query.entities(matching.toStdString()))
      out.push_back({QString::fromStdString(entity.id.string()), QString::fromStdString(entity.name), QString()});
    connection.send(call.createReply(QVariant::fromValue(out)));
  });
  return {};
}

QList<BusEntity> IntentsBusService::Inputs() {
  answerOurs("Inputs", [this](const QDBusConnection& connection, const QDBusMessage& call) {
    const auto* executor = queryExecutor(connection, call);
    if (!executor) return;
    QList<BusEntity> out;
    // Inputs are the one query that fills the subtitle: it names the monitor, which tells apart
    // inputs with the same name on two monitors.
    for (const auto& entity : InputQuery{*executor}.allEntities())
      out.push_back({QString::fromStdString(entity.id), QString::fromStdString(entity.name),
                     QString::fromStdString(entity.displayName)});
    connection.send(call.createReply(QVariant::fromValue(out)));
  });
  return {};
}

QList<BusShortcut> IntentsBusService::Shortcuts() {
  answerOurs("Shortcuts", [this](const QDBusConnection& connection, const QDBusMessage& call) {
    QList<BusShortcut> out;
    // With no executor there are no presets to offer: the other shortcuts stand as they are.
    std::vector<std::string> names;
    // Unlike the other queries this one does not call queryExecutor, which would answer with an
    // error; here a missing executor only leaves the names empty.
    if (const auto* executor = dependencies_.executor())
      for (const auto& preset : PresetQuery{*executor}.suggestedEntities()) names.push_back(preset.name);
    for (const auto& shortcut : TarnivoxShortcuts::appShortcuts(names)) {
      QStringList phrases;
      for (const auto& phrase : shortcut.phrases) phrases.push_back(QString::fromStdString(phrase));
      out.push_back({qtext(shortcut.action), qtext(shortcut.shortTitle), qtext(shortcut.symbol), phrases});
    }
    connection.send(call.createReply(QVariant::fromValue(out)));
  });
  return {};
}

void IntentsBusService::SetFocusFilter(bool runsRules) {
  answerOurs("SetFocusFilter", [this, runsRules](const QDBusConnection& connection, const QDBusMessage& call) {
    // Performed only once the caller is confirmed. The reply is a plain success even when no relay
    // took the value, since this overload reports nothing back.
    AppIntents::perform(FocusRulesFilter{runsRules}, dependencies_);
    connection.send(call.createReply());
  });
}

// Reaches bus clients only after registerOn has exported the object; before that the signal stays
// within the process.
void IntentsBusService::shortcutsChanged() { emit ShortcutsChanged(); }
void IntentsBusService::widgetsReload() { emit WidgetsReload(); }

}  // namespace tarnivox
