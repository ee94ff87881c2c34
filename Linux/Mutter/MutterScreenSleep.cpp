/*
 * Turns Mutter's power save mode into notices of the screens sleeping and waking. A mode comes in
 * either with a PropertiesChanged signal or as the answer to read(), and both ways end in take(),
 * which keeps the last known state and calls a notice's observers only when that state flips.
 */
#include "Linux/Mutter/MutterScreenSleep.hpp"

#include <QDBusMessage>
#include <QDBusVariant>

#include <vector>

#include "Linux/Common/BusAccess.hpp"
#include "Linux/Mutter/MutterBusNames.hpp"
#include "Platform/Common/BusCall.hpp"

namespace tarnivox {

namespace {

using namespace mutterBus;

const QString property = QStringLiteral("PowerSaveMode");

// Made outside the coroutine (GCC 12 cannot keep a string literal's array in a coroutine's frame).
QDBusMessage powerSaveModeCall() {
  auto message =
      QDBusMessage::createMethodCall(displayConfigService, displayConfigPath, propertiesInterface, QStringLiteral("Get"));
  message.setArguments({displayConfigInterface, property});
  return message;
}

}  // namespace

MutterScreenSleep::MutterScreenSleep(QDBusConnection bus) : bus_(std::move(bus)) {
  relay_ = std::make_unique<BusSignalRelay>([this](const QDBusMessage& message) {
    const auto changed = changedProperties(message);
    // The signal names the interface whose properties changed; another interface of the same
    // object is passed over.
    if (!changed || changed->interface != displayConfigInterface) return;
    if (changed->changed.contains(property)) {
      bool ok = false;
      const int mode = changed->changed.value(property).toInt(&ok);
      if (ok) take(mode);
    } else if (changed->invalidated.contains(property)) {
      (void)read();
    }
  });
  // Subscribing comes before the first read, so a change made while that read is under way is
  // still heard.
  bus_.connect(QString(), displayConfigPath, propertiesInterface, QStringLiteral("PropertiesChanged"), relay_.get(),
               SLOT(received(QDBusMessage)));
  (void)read();
}

MutterScreenSleep::~MutterScreenSleep() {
  *alive_ = false;
  bus_.disconnect(QString(), displayConfigPath, propertiesInterface, QStringLiteral("PropertiesChanged"), relay_.get(),
                  SLOT(received(QDBusMessage)));
}

std::optional<bool> MutterScreenSleep::asleepIn(int mode) {
  if (mode == 0) return false;
  if (mode >= 1 && mode <= 3) return true;
  return std::nullopt;
}

QCoro::Task<> MutterScreenSleep::read() {
  // The object may be destroyed during the wait; this copy keeps the flag readable, and no member
  // is touched once it is false.
  const auto alive = alive_;
  const auto reply = co_await awaitBusCall(bus_, powerSaveModeCall(), callBound);
  if (!*alive) co_return;
  bool ok = false;
  // An empty reply or a value that is no number leaves `ok` false, as an error reply does, so the
  // 0 is not mistaken for screens that are on.
  const int mode = reply.type() == QDBusMessage::ReplyMessage
                       ? reply.arguments().value(0).value<QDBusVariant>().variant().toInt(&ok)
                       : 0;
  if (!ok) {
    if (!unreadableSaid_)
      log_.notice("The screens' sleep is not known: Mutter's PowerSaveMode could not be read ({})",
                  reply.errorMessage().toStdString());
    unreadableSaid_ = true;
    co_return;
  }
  take(mode);
}

// Modes 0, 3, 1, -1, 0 in turn: the first is only stored, 3 posts screensDidSleep, 1 is still
// asleep and -1 unknown, so both are silent, and the last 0 posts screensDidWake.
void MutterScreenSleep::take(int mode) {
  const auto asleep = asleepIn(mode);
  if (!asleep) return;
  const bool first = !asleep_.has_value();
  if (!first && *asleep_ == *asleep) return;
  asleep_ = asleep;
  if (first) return;
  const auto name = *asleep ? Notice::screensDidSleep : Notice::screensDidWake;
  // An observer may add or remove observers while it runs.
  std::vector<std::weak_ptr<Observer>> called;
  // Weak pointers let an observer removed earlier in this round be skipped, while lock() keeps a
  // running one alive even if it removes itself.
  for (const auto& [token, entry] : observers_)
    if (entry.first == name) called.push_back(entry.second);
  for (const auto& weak : called)
    if (const auto observer = weak.lock()) (*observer)(Notification{name, std::nullopt});
}

std::uint64_t MutterScreenSleep::addObserver(Notice name, Observer observer) {
  const auto token = nextToken_++;
  observers_.emplace(token, std::pair(name, std::make_shared<Observer>(std::move(observer))));
  return token;
}

void MutterScreenSleep::removeObserver(std::uint64_t token) { observers_.erase(token); }

}  // namespace tarnivox
