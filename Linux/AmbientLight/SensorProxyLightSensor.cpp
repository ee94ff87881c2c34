/*
 * Mirrors the sensor proxy's D-Bus properties into a few fields and answers reads from them
 * without blocking. Replies to GetAll and PropertiesChanged signals both end in take(), the one
 * place where values enter the state. Reads drive the claim: lux() starts it, claimAnswered()
 * settles it, and the lease timer, a lost sensor or the destructor ends it through release().
 * Because lux() is const yet changes all this, the state is mutable and shared by readers and bus
 * callbacks.
 */
#include "Linux/AmbientLight/SensorProxyLightSensor.hpp"

#include <QDBusPendingCallWatcher>

#include <cmath>

namespace tarnivox {

namespace {

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Built from the same arguments for sensors() and lux(), so the id a caller got from the list
// matches on reading.
AmbientSensor builtInSensor() { return AmbientSensor(true, 0, 0, std::nullopt, 0, std::nullopt); }

}  // namespace

SensorProxyLightSensor::SensorProxyLightSensor(Clock& clock, const QString& systemBusAddress,
                                               std::function<bool()> lidClosed)
    : clock_(clock),
      lidClosed_(std::move(lidClosed)),
      bus_(QDBusConnection::SystemBus, systemBusAddress, QStringLiteral("sensor proxy")) {
  // With no bus nothing is subscribed or fetched, so the sensor stays unlisted and lux() returns
  // before it could touch the connection.
  if (!bus_.isConnected()) {
    log_.info("No readable ambient light sensor: the system bus cannot be reached");
    return;
  }
  relay_ = std::make_unique<BusSignalRelay>([this](const QDBusMessage& message) { signalled(message); });
  // Subscribed before the first fetch(), so a change that happens while GetAll is under way is not
  // missed.
  bus_.get().connect(QString::fromLatin1(service), QString::fromLatin1(path), kProperties,
                     QStringLiteral("PropertiesChanged"), relay_.get(), SLOT(received(QDBusMessage)));
  name_ = std::make_unique<QDBusServiceWatcher>(QString::fromLatin1(service), bus_.get(),
                                                QDBusServiceWatcher::WatchForOwnerChange);
  QObject::connect(name_.get(), &QDBusServiceWatcher::serviceOwnerChanged, name_.get(),
                   [this](const QString&, const QString&, const QString& owner) {
                     // Taken before the state is wiped. When a proxy is replaced, listeners hear
                     // of the loss here and of the return later, once the new fetch is answered.
                     const bool wasListed = isListed();
                     forgetSensor();
                     if (!owner.isEmpty()) fetch();
                     noticeListing(wasListed);
                   });
  fetch();
}

SensorProxyLightSensor::~SensorProxyLightSensor() {
  if (claimed_) release();
}

// Derived on each call rather than stored: "LUX" passes, while the empty unit left by
// forgetSensor() does not.
bool SensorProxyLightSensor::isListed() const {
  return hasLight_ && unit_.compare(QStringLiteral("lux"), Qt::CaseInsensitive) == 0;
}

std::vector<AmbientSensor> SensorProxyLightSensor::sensors() const {
  if (!isListed()) return {};
  return {builtInSensor()};
}

std::optional<double> SensorProxyLightSensor::lux(const std::string& sensorID) const {
  if (!isListed() || sensorID != builtInSensor().id) return std::nullopt;
  // After a refusal at 0 s, a read at 4 s sends no claim, and one at 10 s does, as 10 < 10 is
  // false.
  if (!claimed_ && !(refusedAt_ && clock_.monotonicNow() - *refusedAt_ < claimLease)) claim();
  // Each read replaces the timer, which moves the release to claimLease after the latest one. It
  // is also set when no claim was made, hence the check inside.
  lease_ = clock_.schedule(claimLease, [this] {
    lease_.reset();
    if (claimed_) release();
  });
  return level_;
}

bool SensorProxyLightSensor::isCovered() const { return lidClosed_ && lidClosed_(); }

void SensorProxyLightSensor::claim() const {
  // Set before the proxy answers, so further reads send no second ClaimLight and take() already
  // accepts levels.
  claimed_ = true;
  level_.reset();
  log_.info("Claiming the ambient light sensor");
  const auto message = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                      QString::fromLatin1(interface), QStringLiteral("ClaimLight"));
  claiming_ = std::make_unique<QDBusPendingCallWatcher>(bus_.get().asyncCall(message));
  QObject::connect(claiming_.get(), &QDBusPendingCallWatcher::finished, claiming_.get(),
                   [this](QDBusPendingCallWatcher* call) { claimAnswered(*call); });
}

void SensorProxyLightSensor::claimAnswered(QDBusPendingCallWatcher& call) const {
  const auto reply = call.reply();
  claiming_.release()->deleteLater();  // its own signal is still being delivered
  if (!claimed_) return;  // released meanwhile
  if (reply.type() == QDBusMessage::ReplyMessage) {
    refusedAt_.reset();
    // The level the proxy holds now; later ones come as PropertiesChanged to the claimant.
    fetch();
    return;
  }
  // Without the claim no level is ours: what the proxy holds is stale for this session.
  const auto reason = (reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString();
  // refusedAt_ is cleared only by a granted claim or a change of the proxy's owner, so repeated
  // refusals in between log once.
  if (!refusedAt_) log_.error("The sensor proxy did not give the ambient light sensor: {}", reason);
  refusedAt_ = clock_.monotonicNow();
  // Cleared by hand rather than through release(), which would send ReleaseLight for a claim that
  // was never granted.
  claimed_ = false;
  level_.reset();
  lease_.reset();
}

void SensorProxyLightSensor::release() const {
  // Destroying the watcher drops an answer still on its way, so a late grant cannot act on a claim
  // already given up.
  claiming_.reset();
  claimed_ = false;
  level_.reset();
  lease_.reset();
  log_.info("Releasing the ambient light sensor");
  bus_.get().send(QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                 QString::fromLatin1(interface), QStringLiteral("ReleaseLight")));
}

// Sends nothing to the bus and tells no listener; the caller compares the listing afterwards.
// Dropping both watchers keeps the old owner's replies out of the new state, and clearing
// refusedAt_ lets a new proxy be asked at once.
void SensorProxyLightSensor::forgetSensor() const {
  pending_.reset();
  claiming_.reset();
  refusedAt_.reset();
  answered_ = false;
  hasLight_ = false;
  unit_.clear();
  level_.reset();
  claimed_ = false;  // a proxy that went keeps no claim of ours
  lease_.reset();
}

void SensorProxyLightSensor::fetch() const {
  auto message = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path), kProperties,
                                                QStringLiteral("GetAll"));
  message << QString::fromLatin1(interface);
  // Replacing the watcher discards an earlier unanswered GetAll, so only the newest reply is
  // taken.
  pending_ = std::make_unique<QDBusPendingCallWatcher>(bus_.get().asyncCall(message));
  QObject::connect(pending_.get(), &QDBusPendingCallWatcher::finished, pending_.get(),
                   [this](QDBusPendingCallWatcher* call) { fetched(*call); });
}

void SensorProxyLightSensor::fetched(QDBusPendingCallWatcher& call) const {
  const auto reply = call.reply();
  pending_.release()->deleteLater();  // its own signal is still being delivered
  if (reply.type() == QDBusMessage::ReplyMessage) answered_ = true;
  take(propertyMap(reply));
}

void SensorProxyLightSensor::signalled(const QDBusMessage& message) const {
  const auto changed = changedProperties(message);
  if (!changed || changed->interface != QLatin1String(interface)) return;
  take(changed->changed);
  // Invalidated properties arrive as names without values, so the current ones have to be asked
  // for.
  if (changed->invalidated.contains(QStringLiteral("HasAmbientLight")) ||
      changed->invalidated.contains(QStringLiteral("LightLevelUnit")) ||
      changed->invalidated.contains(QStringLiteral("LightLevel")))
    fetch();
}

// Maps may be partial: a property that is absent or of another type keeps its former value.
void SensorProxyLightSensor::take(const QVariantMap& properties) const {
  const bool wasListed = isListed();
  if (const auto it = properties.find(QStringLiteral("HasAmbientLight"));
      it != properties.end() && it->metaType() == QMetaType::fromType<bool>())
    hasLight_ = it->toBool();
  if (const auto it = properties.find(QStringLiteral("LightLevelUnit"));
      it != properties.end() && it->metaType() == QMetaType::fromType<QString>())
    unit_ = it->toString();
  // A level counts only under a claim, so the one in the constructor's first fetch is ignored. A
  // value of -1 clears the reading instead of keeping the previous one.
  if (const auto it = properties.find(QStringLiteral("LightLevel"));
      it != properties.end() && it->metaType() == QMetaType::fromType<double>() && claimed_) {
    const double value = it->toDouble();
    // Only a finite, non-negative illuminance is a reading.
    level_ = std::isfinite(value) && value >= 0 ? std::optional<double>(value) : std::nullopt;
  }
  if (!isListed()) level_.reset();
  if (isListed() != wasListed)
    log_.info(isListed() ? "Ambient light sensor available" : "No readable ambient light sensor");
  // If the unit turns from "lux" to something else, the claim is given up first and listeners are
  // told last, so they find the state settled.
  if (!isListed() && claimed_) release();
  noticeListing(wasListed);
}

void SensorProxyLightSensor::noticeListing(bool wasListed) const {
  if (isListed() != wasListed && onSensorsChanged) onSensorsChanged();
}

}  // namespace tarnivox
