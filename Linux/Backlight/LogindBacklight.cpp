/*
 * Reads the panel's backlight straight from sysfs but writes it through logind's SetBrightness
 * call on the system bus. set() turns a level into a raw value, connects and finds the session
 * when needed, and remembers what it wrote so that level() can give the same level back. It is a
 * coroutine that waits on the bus, so the object may be destroyed in the middle of it; a shared
 * flag tells it so. File watches on the sysfs attributes run the callbacks given to onChange().
 */
#include "Linux/Backlight/LogindBacklight.hpp"

#include <QDBusError>
#include <QDBusMessage>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include "Linux/Backlight/BacklightCurve.hpp"
#include "Linux/Session/Login1.hpp"
#include "Platform/Common/BusCall.hpp"
#include "Platform/Brightness/DisplayServicesBrightness.hpp"

namespace tarnivox {

namespace {

QString pathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Errors that say nobody answered, rather than that the manager said no.
bool isNoAnswer(const QString& errorName) {
  // Decides two things in set(): whether the session path is kept, and whether a failure is
  // reported as no answer or as a refusal.
  for (const char* name : {"org.freedesktop.DBus.Error.NoReply", "org.freedesktop.DBus.Error.Timeout",
                           "org.freedesktop.DBus.Error.TimedOut", "org.freedesktop.DBus.Error.ServiceUnknown",
                           "org.freedesktop.DBus.Error.NameHasNoOwner", "org.freedesktop.DBus.Error.Disconnected",
                           "org.freedesktop.DBus.Error.NoServer"})
    if (errorName == QLatin1String(name)) return true;
  return false;
}

}  // namespace

LogindBacklight::LogindBacklight(std::filesystem::path sysfsRoot, PanelDisplay isPanel, QString busAddress)
    : root_(std::move(sysfsRoot)),
      isPanel_(std::move(isPanel)),
      busAddress_(std::move(busAddress)),
      device_(BacklightDevice::builtIn(root_)) {}

// Clearing the flag tells a set() still waiting for the bus that its members are gone.
LogindBacklight::~LogindBacklight() {
  *alive_ = false;
  // A connection that was opened and has since dropped still has its name, and is given up as
  // well.
  if (bus_.isConnected() || !bus_.name().isEmpty()) Login1::disconnect(bus_);
}

std::unique_ptr<BrightnessService> LogindBacklight::service(std::filesystem::path sysfsRoot, PanelDisplay isPanel,
                                                            QString busAddress) {
  return std::make_unique<DisplayServicesBrightness>(
      std::make_unique<LogindBacklight>(std::move(sysfsRoot), std::move(isPanel), std::move(busAddress)));
}

// The function returned holds a reference, so the repository must outlive it. A display that is
// not listed counts as not built in.
LogindBacklight::PanelDisplay LogindBacklight::builtInOf(const DisplayRepository& repository) {
  return [&repository](DisplayID display) {
    for (const auto& listed : repository.displays())
      if (listed.id() == display) return listed.isBuiltIn();
    return false;
  };
}

// A search that finds nothing is repeated at the next call, so a backlight that appears later is
// picked up; one that was found is kept.
const std::optional<BacklightDevice>& LogindBacklight::device() const {
  if (!device_) device_ = BacklightDevice::builtIn(root_);
  return device_;
}

// Null when no test was given, when the display is not the panel, or when no backlight was found.
// The pointer leads into `device_`.
const BacklightDevice* LogindBacklight::panelDevice(DisplayID display) const {
  if (!isPanel_ || !isPanel_(display)) return nullptr;
  const auto& found = device();
  return found ? &*found : nullptr;
}

// The value last asked for comes first; the one the hardware reports stands in when that can't be
// read.
std::optional<std::uint32_t> LogindBacklight::currentRaw(const BacklightDevice& device) const {
  if (auto raw = BacklightDevice::readValue(device.folder / "brightness")) return raw;
  return BacklightDevice::readValue(device.folder / "actual_brightness");
}

bool LogindBacklight::canChange(DisplayID display) const { return panelDevice(display) != nullptr; }

std::optional<float> LogindBacklight::level(DisplayID display) const {
  const auto* device = panelDevice(display);
  if (!device) return std::nullopt;
  const auto max = BacklightDevice::readValue(device->folder / "max_brightness");
  const auto raw = currentRaw(*device);
  if (!max || *max == 0 || !raw) return std::nullopt;
  // Several levels can share one raw value: with a `max` of 10 there are only ten to write. While
  // the raw value is still the one written, the level that was set is returned rather than one
  // worked out from it. Any other raw value means something else changed the light.
  if (written_ && written_->raw == std::min(*raw, *max)) return written_->level;
  return BacklightCurve::level(*raw, *max).value();
}

QCoro::Task<std::optional<BrightnessError>> LogindBacklight::set(DisplayID display, float level) {
  const auto* device = panelDevice(display);
  if (!device) co_return BrightnessError(BrightnessErrorCase::failed, notPanel);
  // Copied, because `device` points into this object, which may be gone after a wait.
  const std::string deviceName = device->name;
  const auto max = BacklightDevice::readValue(device->folder / "max_brightness");
  if (!max || *max == 0) co_return failed(unreadable, "max_brightness cannot be read");
  const Brightness limited(level);
  const auto raw = BacklightCurve::raw(limited, *max);

  if (!bus_.isConnected()) {
    if (!bus_.name().isEmpty()) Login1::disconnect(bus_);
    bus_ = Login1::connect(busAddress_, QStringLiteral("Tarnivox backlight"));
    // The session is asked for again over the new connection.
    sessionPath_.clear();
    if (!bus_.isConnected()) co_return failed(noAnswer, "the system bus cannot be reached: " +
                                                            bus_.lastError().message().toStdString());
  }
  // The coroutine's own copy of the shared flag: `alive_` itself can't be read once the object is
  // destroyed. After each wait the copy is checked before any member is touched.
  const auto alive = alive_;
  QString session = sessionPath_;
  if (session.isEmpty()) {
    const auto answer = co_await Login1::askOwnSession(bus_, callTimeout);
    if (!*alive) co_return BrightnessError(BrightnessErrorCase::failed, noAnswer);
    session = Login1::sessionPathIn(answer);
    // A manager that did not answer in time is asked again next time; one that answered, even
    // with an error (a caller outside any session), means the alias for good.
    if (answer.type() == QDBusMessage::ReplyMessage || !isNoAnswer(answer.errorName())) sessionPath_ = session;
  }

  auto message = QDBusMessage::createMethodCall(Login1::service, session, Login1::sessionInterface,
                                                QStringLiteral("SetBrightness"));
  // The cast makes the value travel as D-Bus's unsigned 32-bit type, which the method's signature
  // asks for.
  message << QStringLiteral("backlight") << QString::fromStdString(deviceName) << static_cast<quint32>(raw);
  const auto reply = co_await awaitBusCall(bus_, message, callTimeout);
  if (!*alive) co_return BrightnessError(BrightnessErrorCase::failed, noAnswer);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    // A message that is neither a reply nor an error counts as no answer.
    const bool unanswered = reply.type() != QDBusMessage::ErrorMessage || isNoAnswer(reply.errorName());
    co_return failed(unanswered ? noAnswer : refused,
                     (reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString());
  }
  // Set only after the manager agreed, so a failed call leaves the earlier pair in place.
  written_ = Written{raw, limited.value()};
  // The next failure is logged as an error again, even for the same reason.
  lastFailure_.reset();
  co_return std::nullopt;
}

// A reason that repeats is logged for debugging only, so that a run of failing changes gives one
// error line. Setting `lastFailure_` here and clearing it on success is what tells them apart.
BrightnessError LogindBacklight::failed(std::int32_t status, const std::string& reason) {
  const std::string name = device_ ? device_->name : std::string("backlight");
  if (lastFailure_ == reason) {
    log_.debug("Backlight {} still not set: {}", name, reason);
  } else {
    log_.error("Backlight {} not set: {}", name, reason);
    lastFailure_ = reason;
  }
  return BrightnessError(BrightnessErrorCase::failed, status);
}

// An empty callback is refused with the same error as a display that is not the panel. The
// callbacks are kept in one list, whatever the display.
std::optional<BrightnessError> LogindBacklight::onChange(DisplayID display, ChangeCallback callback) {
  const auto* device = panelDevice(display);
  if (!device || !callback) return BrightnessError(BrightnessErrorCase::failed, notPanel);
  watch(*device);
  callbacks_.push_back(std::move(callback));
  return std::nullopt;
}

// Runs at each onChange(): the watcher is made once, and a path that is watched already or doesn't
// exist is passed over.
void LogindBacklight::watch(const BacklightDevice& device) {
  if (!watcher_) {
    watcher_ = std::make_unique<QFileSystemWatcher>();
    QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, watcher_.get(),
                     [this](const QString& path) { fileChanged(path); });
  }
  for (const char* attribute : {"brightness", "actual_brightness"}) {
    const auto path = pathText(device.folder / attribute);
    if (!watcher_->files().contains(path) && QFileInfo::exists(path)) watcher_->addPath(path);
  }
}

// QFileSystemWatcher stops watching a file that was removed or replaced, so the path may need
// adding again before the callbacks run.
void LogindBacklight::fileChanged(const QString& path) {
  // A file put back in place of the watched one is watched again.
  if (!watcher_->files().contains(path) && QFileInfo::exists(path)) watcher_->addPath(path);
  // A copy, because a callback may call onChange(), and the list growing would upset the loop over
  // it.
  const auto callbacks = callbacks_;
  for (const auto& callback : callbacks) callback();
}

}  // namespace tarnivox
