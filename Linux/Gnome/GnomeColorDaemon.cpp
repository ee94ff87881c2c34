/*
 * Keeps a local copy of the daemon's Night Light properties, so that the getters answer without a
 * bus call. A full reading and the PropertiesChanged signal both fill it through take(), while
 * forget() empties it and makes replies still under way stale. The calls are coroutines that may
 * resume after the object is gone, so each holds the shared `alive_` flag and checks it before
 * touching a member.
 */
#include "Linux/Gnome/GnomeColorDaemon.hpp"

#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include "Linux/Common/BusAccess.hpp"
#include "Platform/Common/BusCall.hpp"

namespace tarnivox {

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString activeName = QStringLiteral("NightLightActive");
const QString disabledName = QStringLiteral("DisabledUntilTomorrow");
const QString sunsetName = QStringLiteral("Sunset");
const QString sunriseName = QStringLiteral("Sunrise");

// Made outside the coroutines (GCC 12 cannot keep a string literal's array in a coroutine's frame).
QDBusMessage propertiesCall(const QString& method, const QVariantList& arguments) {
  auto message = QDBusMessage::createMethodCall(QString::fromLatin1(GnomeColorDaemon::service),
                                                QString::fromLatin1(GnomeColorDaemon::path), propertiesInterface,
                                                method);
  message.setArguments(arguments);
  return message;
}

QDBusMessage getAllCall() {
  return propertiesCall(QStringLiteral("GetAll"), {QString::fromLatin1(GnomeColorDaemon::interface)});
}

QDBusMessage resumeCall() {
  // Set takes its value as a D-Bus variant, hence the QDBusVariant; a bare bool would give the
  // call another signature.
  return propertiesCall(QStringLiteral("Set"), {QString::fromLatin1(GnomeColorDaemon::interface), disabledName,
                                                QVariant::fromValue(QDBusVariant(false))});
}

}  // namespace

GnomeColorDaemon::GnomeColorDaemon(QDBusConnection bus) : bus_(std::move(bus)) {
  relay_ = std::make_unique<BusSignalRelay>([this](const QDBusMessage& message) {
    const auto changed = changedProperties(message);
    // The signal names the interface it speaks for; another interface on the same path is not
    // ours.
    if (!changed || changed->interface != QLatin1String(interface)) return;
    for (auto value = changed->changed.cbegin(); value != changed->changed.cend(); ++value)
      take(value.key(), value.value());
    // Invalidated properties come without their values, so they have to be asked for.
    if (!changed->invalidated.isEmpty()) (void)read();
  });
  // Subscribed before the first reading, so a change made while that reading is under way is not
  // missed.
  bus_.connect(QString::fromLatin1(service), QString::fromLatin1(path), propertiesInterface,
               QStringLiteral("PropertiesChanged"), relay_.get(), SLOT(received(QDBusMessage)));
  // A daemon that starts (again) after us is read when it appears; one that goes is forgotten.
  watcher_ = std::make_unique<QDBusServiceWatcher>(QString::fromLatin1(service), bus_,
                                                   QDBusServiceWatcher::WatchForOwnerChange);
  QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged, watcher_.get(),
                   [this](const QString&, const QString&, const QString& owner) {
                     // Forgetting comes before reading: it advances `generation_`, and a reading
                     // begun earlier would have its own reply dropped.
                     forget();
                     if (!owner.isEmpty()) (void)read();
                   });
  (void)read();
}

// Waiting coroutines share the flag itself, so the false written here still reaches them once the
// members are destroyed.
GnomeColorDaemon::~GnomeColorDaemon() {
  *alive_ = false;
  bus_.disconnect(QString::fromLatin1(service), QString::fromLatin1(path), propertiesInterface,
                  QStringLiteral("PropertiesChanged"), relay_.get(), SLOT(received(QDBusMessage)));
}

std::optional<GnomeColorDaemon::SunTimes> GnomeColorDaemon::sunTimes() const {
  // The daemon reports -1 until it knows where the user is.
  if (!answers_ || sunset_ <= 0 || sunrise_ <= 0) return std::nullopt;
  return SunTimes{sunset_, sunrise_};
}

void GnomeColorDaemon::expectChange() {
  // From here active() is empty until take() sees NightLightActive again; the other values stay in
  // use.
  activeCurrent_ = false;
  if (answers_) (void)read();
}

void GnomeColorDaemon::resumeTonight() {
  if (!answers_ || !disabledUntilTomorrow_) return;
  disabledUntilTomorrow_ = false;  // as asked; the daemon's PropertiesChanged confirms it
  // The object is passed as a parameter because parameters are copied into the coroutine's frame,
  // while a capture would die with the temporary lambda at the first wait.
  [](GnomeColorDaemon* self) -> QCoro::Task<> {
    const auto alive = self->alive_;
    const auto reply = co_await awaitBusCall(self->bus_, resumeCall(), callBound);
    // On an error the reading below replaces the value assumed above with the daemon's own.
    if (!*alive || reply.type() != QDBusMessage::ErrorMessage) co_return;
    self->log_.error("GNOME's colour daemon refused to resume Night Light tonight: {}",
                     reply.errorMessage().toStdString());
    (void)self->read();
  }(this);
}

QCoro::Task<> GnomeColorDaemon::read() {
  const auto alive = alive_;
  const auto generation = generation_;
  const auto reply = co_await awaitBusCall(bus_, getAllCall(), callBound);
  // `alive` is tested first, since `generation_` may be read only while the object exists. A
  // differing generation means the daemon came or went during the call.
  if (!*alive || generation != generation_) co_return;
  const auto properties = propertyMap(reply);
  if (!properties.contains(activeName)) {
    // No daemon (the usual answer outside GNOME), or one that says nothing of Night Light.
    if (reply.type() == QDBusMessage::ErrorMessage && !refusalSaid_ &&
        reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
      log_.notice("GNOME's colour daemon did not say whether Night Light is on: {}",
                  reply.errorMessage().toStdString());
    refusalSaid_ = true;
    forget();
    co_return;
  }
  // Set only here: values a signal brings before a reading has succeeded are stored, but the
  // getters hold them back.
  answers_ = true;
  for (auto value = properties.cbegin(); value != properties.cend(); ++value) take(value.key(), value.value());
}

void GnomeColorDaemon::take(const QString& name, const QVariant& value) {
  if (name == activeName) {
    active_ = value.toBool();
    activeCurrent_ = true;
  } else if (name == disabledName) {
    disabledUntilTomorrow_ = value.toBool();
  } else if (name == sunsetName) {
    sunset_ = value.toDouble();
  } else if (name == sunriseName) {
    sunrise_ = value.toDouble();
  }
}

void GnomeColorDaemon::forget() {
  // Makes every reading still under way drop its reply. `active_` may keep its old value, as
  // `activeCurrent_` hides it.
  ++generation_;
  answers_ = false;
  activeCurrent_ = false;
  disabledUntilTomorrow_ = false;
  sunset_ = sunrise_ = -1;
}

}  // namespace tarnivox
