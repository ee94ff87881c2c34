/*
 * Keeps one profile for each of the two daemon addresses and derives availability and low-power
 * mode from that array. Values come in by two paths, the reply to GetAll and the PropertiesChanged
 * signal, and both end in set, which compares, stores, logs and then calls onChange. The index
 * `which` ties together an address, its relay, its pending call and its profile.
 */
#include "Linux/Power/PowerProfiles.hpp"

#include <QDBusPendingCallWatcher>

namespace tarnivox {

namespace {

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kActiveProfile = QStringLiteral("ActiveProfile");

// The profile a property map carries: only a text counts.
std::optional<QString> profileIn(const QVariantMap& properties) {
  const auto it = properties.find(kActiveProfile);
  if (it == properties.end() || it->metaType() != QMetaType::fromType<QString>()) return std::nullopt;
  return it->toString();
}

}  // namespace

PowerProfiles::PowerProfiles(const QString& systemBusAddress)
    : bus_(QDBusConnection::SystemBus, systemBusAddress, QStringLiteral("power profiles")) {
  if (!bus_.isConnected()) {
    log_.info("No power profiles: the system bus cannot be reached");
    return;
  }
  names_ = std::make_unique<QDBusServiceWatcher>();
  names_->setConnection(bus_.get());
  names_->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
  for (std::size_t which = 0; which < addresses.size(); ++which) {
    const auto& address = addresses[which];
    names_->addWatchedService(QString::fromLatin1(address.service));
    relays_[which] = std::make_unique<BusSignalRelay>([this, which](const QDBusMessage& message) { signalled(which, message); });
    bus_.get().connect(QString::fromLatin1(address.service), QString::fromLatin1(address.path), kProperties,
                       QStringLiteral("PropertiesChanged"), relays_[which].get(), SLOT(received(QDBusMessage)));
  }
  QObject::connect(names_.get(), &QDBusServiceWatcher::serviceOwnerChanged, names_.get(),
                   [this](const QString& service, const QString&, const QString& owner) {
                     for (std::size_t which = 0; which < addresses.size(); ++which) {
                       if (service != QLatin1String(addresses[which].service)) continue;
                       if (owner.isEmpty()) {
                         // Dropping the pending call keeps a late reply from bringing back the
                         // profile of a daemon that has left.
                         pending_[which].reset();
                         set(which, std::nullopt);
                       } else {
                         fetch(which);
                       }
                     }
                   });
  // The watcher reports owner changes only, so a daemon already running has to be asked here. The
  // signals are connected before that, so a change made after the reply still arrives.
  for (std::size_t which = 0; which < addresses.size(); ++which) fetch(which);
}

PowerProfiles::~PowerProfiles() = default;

std::optional<QString> PowerProfiles::activeProfile() const {
  // Array order is preference order: "balanced" at index 0 hides "power-saver" at index 1.
  for (const auto& profile : profiles_)
    if (profile) return profile;
  return std::nullopt;
}

void PowerProfiles::fetch(std::size_t which) {
  const auto& address = addresses[which];
  auto message = QDBusMessage::createMethodCall(QString::fromLatin1(address.service), QString::fromLatin1(address.path),
                                                kProperties, QStringLiteral("GetAll"));
  message << QString::fromLatin1(address.interface);
  // Replacing the watcher destroys an earlier one still waiting, so only the latest request for
  // this address reaches fetched.
  pending_[which] = std::make_unique<QDBusPendingCallWatcher>(bus_.get().asyncCall(message));
  QObject::connect(pending_[which].get(), &QDBusPendingCallWatcher::finished, pending_[which].get(),
                   [this, which](QDBusPendingCallWatcher* call) { fetched(which, *call); });
}

void PowerProfiles::fetched(std::size_t which, QDBusPendingCallWatcher& call) {
  const auto reply = call.reply();
  // The watcher is dropped after this call: its own signal is still being delivered.
  pending_[which].release()->deleteLater();
  set(which, profileIn(propertyMap(reply)));
}

void PowerProfiles::signalled(std::size_t which, const QDBusMessage& message) {
  const auto changed = changedProperties(message);
  // The signal is subscribed to for the whole object, so changes to its other interfaces are
  // turned away here.
  if (!changed || changed->interface != QLatin1String(addresses[which].interface)) return;
  if (changed->changed.contains(kActiveProfile)) {
    set(which, profileIn(changed->changed));
  } else if (changed->invalidated.contains(kActiveProfile)) {
    // An invalidated property is named without its new value, so it has to be asked for.
    fetch(which);
  }
}

void PowerProfiles::set(std::size_t which, std::optional<QString> profile) {
  // Both answers are computed from the array, so they are taken before it changes. When the only
  // known profile goes from "power-saver" to nothing, both log lines are written.
  const bool wasPowerSaver = isPowerSaver();
  const bool wasAvailable = isAvailable();
  if (profiles_[which] == profile) return;
  profiles_[which] = std::move(profile);
  if (isAvailable() != wasAvailable)
    log_.info(isAvailable() ? "Power profiles available" : "Power profiles not available");
  if (isPowerSaver() != wasPowerSaver) log_.notice(isPowerSaver() ? "Low-power mode on" : "Low-power mode off");
  if (onChange) onChange();
}

}  // namespace tarnivox
