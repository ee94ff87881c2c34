/*
 * Talks to Mutter's display configuration over D-Bus and keeps the last state that could be
 * parsed. A reading is made either by blocking (readNow) or by awaiting (readLater); both draw a
 * ticket from asked_ and hand their two answers to take() and takeAllowed(). apply() reads first,
 * lets the caller build a configuration from that state, sends it under the state's serial and
 * reads again before onApplied runs. The argument structs and their stream operators must be
 * registered with QtDBus before a configuration can be sent.
 */
#include "Linux/Mutter/MutterDisplayConfig.hpp"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>

#include "Entities/Common/Logger.hpp"
#include "Platform/Common/BusCall.hpp"

namespace tarnivox {

namespace {

const Logger& log() {
  static const Logger logger{"Mutter"};
  return logger;
}

struct MonitorArgument {
  QString connector;
  QString mode;
  QVariantMap properties;
};

// The fields stand in wire order, and mutterConfigArgument fills them by position, so a reordering
// here has to be made there and in both stream operators.
struct LogicalArgument {
  qint32 x = 0;
  qint32 y = 0;
  double scale = 1;
  quint32 transform = 0;
  bool primary = false;
  QList<MonitorArgument> monitors;
};

}  // namespace
}  // namespace tarnivox

// Q_DECLARE_METATYPE specialises a template of Qt's and has to stand at global scope, before the
// types are registered or put in a QVariant; hence the namespace is closed and opened again.
Q_DECLARE_METATYPE(tarnivox::MonitorArgument)
Q_DECLARE_METATYPE(tarnivox::LogicalArgument)

namespace tarnivox {
namespace {

QDBusArgument& operator<<(QDBusArgument& out, const MonitorArgument& monitor) {
  out.beginStructure();
  out << monitor.connector << monitor.mode << monitor.properties;
  out.endStructure();
  return out;
}

// qDBusRegisterMetaType needs a reading operator beside the writing one, and the two must agree on
// the order of fields.
const QDBusArgument& operator>>(const QDBusArgument& in, MonitorArgument& monitor) {
  in.beginStructure();
  in >> monitor.connector >> monitor.mode >> monitor.properties;
  in.endStructure();
  return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const LogicalArgument& logical) {
  out.beginStructure();
  out << logical.x << logical.y << logical.scale << logical.transform << logical.primary << logical.monitors;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, LogicalArgument& logical) {
  in.beginStructure();
  in >> logical.x >> logical.y >> logical.scale >> logical.transform >> logical.primary >> logical.monitors;
  in.endStructure();
  return in;
}

// QtDBus cannot marshal these types out of a QVariant until they are registered. The static runs
// the lambda once, whoever calls first; mutterConfigArgument calls it too, so that it works with
// no MutterDisplayConfig constructed.
void registerTypes() {
  static const bool registered = [] {
    qDBusRegisterMetaType<MonitorArgument>();
    qDBusRegisterMetaType<QList<MonitorArgument>>();
    qDBusRegisterMetaType<LogicalArgument>();
    qDBusRegisterMetaType<QList<LogicalArgument>>();
    return true;
  }();
  (void)registered;
}

QDBusMessage call(const char* method) {
  return QDBusMessage::createMethodCall(MutterDisplayConfig::service, MutterDisplayConfig::path,
                                        MutterDisplayConfig::interface, method);
}

// The property comes back as a variant around the boolean, which is why takeAllowed unwraps a
// QDBusVariant.
QDBusMessage askAllowed() {
  auto message = QDBusMessage::createMethodCall(MutterDisplayConfig::service, MutterDisplayConfig::path,
                                                "org.freedesktop.DBus.Properties", "Get");
  message << QString(MutterDisplayConfig::interface) << QString("ApplyMonitorsConfigAllowed");
  return message;
}

// The parameters are taken by value because they must live in the coroutine's frame across both
// awaits, after the caller has returned.
QCoro::Task<void> readAsync(std::shared_ptr<bool> alive, QDBusConnection bus,
                            std::function<void(const QDBusMessage&, const QDBusMessage&)> take) {
  const auto state = co_await awaitBusCall(bus, call("GetCurrentState"), MutterDisplayConfig::callTimeoutMs);
  // `take` reaches into the MutterDisplayConfig, which may have been destroyed during the await;
  // the shared flag outlives it and is looked at after each await.
  if (!*alive) co_return;
  const auto allowed = co_await awaitBusCall(bus, askAllowed(), MutterDisplayConfig::callTimeoutMs);
  if (!*alive) co_return;
  take(state, allowed);
}

}  // namespace

QVariant mutterConfigArgument(const MutterConfig& config) {
  registerTypes();
  QList<LogicalArgument> logicals;
  for (const auto& logical : config) {
    LogicalArgument argument{logical.x, logical.y, logical.scale, logical.transform, logical.primary, {}};
    for (const auto& monitor : logical.monitors) {
      MonitorArgument chosen{QString::fromStdString(monitor.connector), QString::fromStdString(monitor.modeId), {}};
      // The key is sent only when it is true; otherwise the monitor's properties stay an empty
      // map.
      if (monitor.underscanning) chosen.properties.insert("underscanning", true);
      argument.monitors.push_back(chosen);
    }
    logicals.push_back(argument);
  }
  return QVariant::fromValue(logicals);
}

// Only subscribes: state() stays null and applyAllowed() false until a first reading is asked for.
MutterDisplayConfig::MutterDisplayConfig(QDBusConnection bus) : bus_(std::move(bus)) {
  registerTypes();
  bus_.connect(service, path, interface, "MonitorsChanged", this, SLOT(monitorsChanged()));
}

MutterDisplayConfig::~MutterDisplayConfig() {
  *alive_ = false;
  bus_.disconnect(service, path, interface, "MonitorsChanged", this, SLOT(monitorsChanged()));
}

// readings_ counts each answer that arrives, failed and dropped ones too.
void MutterDisplayConfig::take(const QDBusMessage& reply, std::string* why, std::uint64_t ticket) {
  ++readings_;
  // If readLater drew ticket 4 and readNow then drew 5 and was answered first, inHand_ is 5 and
  // the late answer 4 is dropped. Had 5 failed, inHand_ would not have moved and 4 would still be
  // taken.
  if (ticket < inHand_) return;
  std::string reason;
  if (reply.type() != QDBusMessage::ReplyMessage) {
    reason = (reply.errorName() + ": " + reply.errorMessage()).toStdString();
  } else if (auto read = readMutterState(plainArguments(reply), &reason)) {
    // A new object replaces the old one instead of changing it: holders of the earlier state keep
    // a consistent picture, and a different pointer tells MutterDisplayRepository::snapshot() to
    // rebuild.
    state_ = std::make_shared<const MutterState>(std::move(*read));
    inHand_ = ticket;
    return;
  }
  // A failed reading leaves state_ and inHand_ as they were, so the last good state stays
  // available.
  log().error("Mutter's display state not read: {}", reason);
  if (why) *why = reason;
}

// An error, an empty reply or a value of another type counts as not allowed. Only a change is
// logged; as allowed_ starts false, a first answer of false says nothing.
void MutterDisplayConfig::takeAllowed(const QDBusMessage& reply) {
  const bool allowed = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                       reply.arguments().front().value<QDBusVariant>().variant().toBool();
  if (allowed != allowed_)
    log().notice(allowed ? "Mutter takes display changes" : "Mutter takes no display changes from us now");
  allowed_ = allowed;
}

// Two blocking calls, each bounded by callTimeoutMs, so the thread can be held for up to 20
// seconds.
std::shared_ptr<const MutterState> MutterDisplayConfig::readNow(std::string* why) {
  const auto ticket = ++asked_;
  take(bus_.call(call("GetCurrentState"), QDBus::Block, callTimeoutMs), why, ticket);
  takeAllowed(bus_.call(askAllowed(), QDBus::Block, callTimeoutMs));
  return state_;
}

void MutterDisplayConfig::readLater(std::function<void()> done) {
  // The ticket is drawn when asking, not when the answer comes, since that order is what take()
  // compares. `done` runs after a failed or dropped reading as well, but not once this object is
  // gone.
  const auto ticket = ++asked_;
  (void)readAsync(alive_, bus_, [this, ticket, done = std::move(done)](const QDBusMessage& state,
                                                                       const QDBusMessage& allowed) {
    take(state, nullptr, ticket);
    takeAllowed(allowed);
    if (done) done();
  });
}

std::optional<std::string> MutterDisplayConfig::applyConfig(const MutterState& state, const MutterConfig& config,
                                                            Method method, bool* stale) {
  auto message = call("ApplyMonitorsConfig");
  message << state.serial << static_cast<quint32>(method) << mutterConfigArgument(config) << QVariantMap();
  // Counted before the answer, so refused calls and those with Method::verify are included.
  ++applied_;
  const auto reply = bus_.call(message, QDBus::Block, callTimeoutMs);
  if (stale) *stale = isStaleSerialReply(reply);
  if (reply.type() == QDBusMessage::ReplyMessage) return std::nullopt;
  return (reply.errorName() + ": " + reply.errorMessage()).toStdString();
}

// `change` can run twice, each time with another state, so it must work from its argument and not
// from values kept from an earlier state.
std::optional<MutterRefusal> MutterDisplayConfig::apply(const std::function<MutterChange(const MutterState&)>& change,
                                                        Method method) {
  std::optional<std::string> refusal;
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string why;
    const auto fresh = readNow(&why);
    // Null only if no reading has ever succeeded; after a later failure the previous state comes
    // back here.
    if (!fresh) return MutterRefusal{MutterStatus::unavailable, "Mutter's display state cannot be read: " + why};
    if (!allowed_)
      return MutterRefusal{MutterStatus::unavailable,
                           "Mutter takes no display changes from us now (another client owns the configuration)"};
    const auto built = change(*fresh);
    if (!built.config) return MutterRefusal{MutterStatus::notBuilt, built.refusal};
    bool stale = false;
    refusal = applyConfig(*fresh, *built.config, method, &stale);
    // Goes round again only after a stale refusal. A second stale one ends the loop with `refusal`
    // still set and is reported like any other.
    if (!refusal || !stale) break;
    if (attempt == 0) log().notice("Mutter's display state changed under the change ({}); building it again", *refusal);
  }
  (void)readNow();
  // The reading just above is made after a refusal too, so state() is brought up to date either
  // way.
  if (refusal) return MutterRefusal{MutterStatus::refused, *refusal};
  if (onApplied) onApplied();
  return std::nullopt;
}

void MutterDisplayConfig::monitorsChanged() {
  if (onMonitorsChanged) onMonitorsChanged();
}

// Goes by the wording of the error, case-sensitively: a refusal without "stale" in its text is
// final for apply().
bool isStaleSerialReply(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ErrorMessage && reply.errorMessage().contains(QLatin1String("stale"));
}

}  // namespace tarnivox
