/*
 * Follows the machine's sleep, the session lock, the active session and the lid through logind's
 * D-Bus signals and properties. The constructor subscribes to the manager and asks for the own
 * session; the answer leads to sessionFound, which subscribes to that session in turn. Readings
 * and change signals meet in apply, and the four setters turn repeated reports into a single Qt
 * signal. Sleep and wake also go out as automation events, to the streams handed out by events().
 */
#include "Linux/Session/LogindSession.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaType>

#include <functional>

#include "Linux/Session/Login1.hpp"
#include "Platform/Presets/AppActivationObserver.hpp"

namespace tarnivox {

namespace {

// A Boolean property of the given properties, when it is there and is one.
std::optional<bool> booleanIn(const QVariantMap& properties, const char* name) {
  const auto it = properties.constFind(QLatin1String(name));
  // The type must be exactly Boolean. QVariant would otherwise convert, and a number or a string
  // could pass for a state.
  if (it == properties.constEnd() || it->metaType() != QMetaType::fromType<bool>()) return std::nullopt;
  return it->toBool();
}

}  // namespace

LogindSession::LogindSession(Clock& clock, QString busAddress, QObject* parent)
    : QObject(parent), clock_(clock), bus_(Login1::connect(busAddress, QStringLiteral("Tarnivox session"))) {
  // Without a bus nothing is subscribed or read, and the object stays usable with its initial
  // state: awake, unlocked, active, lid open.
  if (!bus_.isConnected()) {
    log_.notice("The login manager cannot be reached: {}", bus_.lastError().message().toStdString());
    return;
  }
  const QString service = QString::fromLatin1(Login1::service);
  const QString manager = QString::fromLatin1(Login1::managerPath);
  bus_.connect(service, manager, QString::fromLatin1(Login1::managerInterface), QStringLiteral("PrepareForSleep"),
               this, SLOT(prepareForSleep(bool)));
  bus_.connect(service, manager, QString::fromLatin1(Login1::propertiesInterface),
               QStringLiteral("PropertiesChanged"), this,
               SLOT(managerPropertiesChanged(QString, QVariantMap, QStringList)));
  readProperties(manager, QString::fromLatin1(Login1::managerInterface), false);

  auto message = QDBusMessage::createMethodCall(service, manager, QString::fromLatin1(Login1::managerInterface),
                                                QStringLiteral("GetSession"));
  message << QStringLiteral("auto");
  // Asked asynchronously, so construction does not wait for logind. The watcher is a child of this
  // object, so a call still open at destruction goes with it and its handler cannot run on a dead
  // object.
  auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
  connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
    finished->deleteLater();
    sessionFound(Login1::sessionPathIn(finished->reply()));
  });
}

LogindSession::~LogindSession() {
  // The connection was made under a name of its own, so closing it cuts off nobody else.
  if (!bus_.name().isEmpty()) Login1::disconnect(bus_);
}

bool LogindSession::isConnected() const { return bus_.isConnected(); }

void LogindSession::sessionFound(const QString& path) {
  // Kept because sessionPropertiesChanged needs the path again to read invalidated properties.
  sessionPath_ = path;
  const QString service = QString::fromLatin1(Login1::service);
  const QString session = QString::fromLatin1(Login1::sessionInterface);
  bus_.connect(service, path, session, QStringLiteral("Lock"), this, SLOT(lock()));
  bus_.connect(service, path, session, QStringLiteral("Unlock"), this, SLOT(unlock()));
  bus_.connect(service, path, QString::fromLatin1(Login1::propertiesInterface), QStringLiteral("PropertiesChanged"),
               this, SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
  readProperties(path, session, true);
}

// Read after subscribing, so that no change falls between the reading and the signals.
void LogindSession::readProperties(const QString& path, const QString& interface, bool isSession) {
  auto message = QDBusMessage::createMethodCall(QString::fromLatin1(Login1::service), path,
                                                QString::fromLatin1(Login1::propertiesInterface),
                                                QStringLiteral("GetAll"));
  message << interface;
  auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
  connect(call, &QDBusPendingCallWatcher::finished, this, [this, isSession](QDBusPendingCallWatcher* finished) {
    finished->deleteLater();
    // The typed reply also checks the signature: an answer that is not a property map counts as an
    // error, and the state then stays as it was.
    const QDBusPendingReply<QVariantMap> reply = *finished;
    if (reply.isError())
      log_.notice("The login manager's {} could not be read: {}", isSession ? "session" : "state",
                  reply.error().message().toStdString());
    else
      apply(reply.value(), isSession);
    (isSession ? sessionRead_ : managerRead_) = true;
  });
}

// Takes complete readings and partial changes alike: a property that is missing or not Boolean
// leaves its state alone. A change carrying only LockedHint therefore does not touch Active.
void LogindSession::apply(const QVariantMap& properties, bool isSession) {
  if (isSession) {
    if (const auto active = booleanIn(properties, "Active")) setActive(*active);
    if (const auto locked = booleanIn(properties, "LockedHint")) setLocked(*locked);
  } else if (const auto closed = booleanIn(properties, "LidClosed")) {
    setLidClosed(*closed);
  }
}

void LogindSession::managerPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList& invalidated) {
  // PropertiesChanged is sent per object, not per interface, so changes of the object's other
  // interfaces arrive here too and are dropped.
  if (interface != QLatin1String(Login1::managerInterface)) return;
  apply(changed, false);
  // An invalidated property is named without its new value, so it has to be fetched with a new
  // reading.
  if (invalidated.contains(QStringLiteral("LidClosed")))
    readProperties(QString::fromLatin1(Login1::managerPath), interface, false);
}

void LogindSession::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList& invalidated) {
  if (interface != QLatin1String(Login1::sessionInterface)) return;
  apply(changed, true);
  if (invalidated.contains(QStringLiteral("Active")) || invalidated.contains(QStringLiteral("LockedHint")))
    readProperties(sessionPath_, interface, true);
}

void LogindSession::prepareForSleep(bool start) {
  // The state changes first, so a consumer of the events below already finds isAsleep() up to
  // date.
  setAsleep(start);
  // As the workspace reports it: the screens sleep with the machine; waking is a clock event for
  // the current minute, then the screens waking.
  if (!start) send(AppActivationObserver::tick(clock_.now()));
  send(AutomationEvent::screens(start));
}

void LogindSession::lock() { setLocked(true); }
void LogindSession::unlock() { setLocked(false); }

void LogindSession::setAsleep(bool asleep) {
  // In all four setters an unchanged value ends here, and the field is written before the signals
  // go out, so a slot reads the new state. The specific signal comes before changed().
  if (asleep_ == asleep) return;
  asleep_ = asleep;
  log_.notice(asleep ? "The machine goes to sleep" : "The machine woke");
  emit sleepChanged(asleep);
  emit changed();
}

void LogindSession::setLocked(bool locked) {
  // A lock can be reported twice, by the Lock signal and by LockedHint; whichever comes second
  // finds the state already set and emits nothing.
  if (locked_ == locked) return;
  locked_ = locked;
  emit lockChanged(locked);
  emit changed();
}

void LogindSession::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  emit activeChanged(active);
  emit changed();
}

void LogindSession::setLidClosed(bool closed) {
  if (lidClosed_ == closed) return;
  lidClosed_ = closed;
  emit lidChanged(closed);
  emit changed();
}

EventStream<AutomationEvent> LogindSession::events() {
  auto [stream, sender] = EventStream<AutomationEvent>::make();
  senders_.push_back(std::move(sender));
  // The move has to be spelled out: a structured binding is not moved implicitly on return.
  return std::move(stream);
}

void LogindSession::send(const AutomationEvent& event) {
  // A consumer resumed by its event may start another stream: deliver to a copy.
  const auto senders = senders_;
  for (const auto& sender : senders) sender.send(event);
  // Streams whose consumer has gone are cleared out here, so they linger until the next event. The
  // pass runs over the member, not the copy, and so keeps streams started during delivery; those
  // did not get this event.
  std::erase_if(senders_, [](const auto& sender) { return !sender.isConnected(); });
}

}  // namespace tarnivox
