/*
 * Keeps the wanted night colour, on or off and its strength, on this side and passes it to KWin
 * over D-Bus. Calls go through `send`, which queues them until the constructor's introspection is
 * answered in `learnt`; from then on `dispatch` posts them without waiting. Replies arrive through
 * the event loop, and the first error sets `refused_`, after which `nightShift` reports nothing
 * and both night colour setters return false. `restore` has to be called at quit, because the
 * destructor sends nothing to KWin.
 */
#include "Linux/KWin/KWinNightColor.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>
#include <utility>

#include "Entities/ColorAdjust/ColorAdjustment.hpp"

namespace tarnivox {

KWinNightColor::KWinNightColor(const QString& bus, std::filesystem::path runtimeFolder)
    : bus_(QDBusConnection::SessionBus, bus, QStringLiteral("KWin night colour")),
      runtimeFolder_(std::move(runtimeFolder)) {
  logger_.notice("No True Tone or grayscale switch on KDE Plasma; hidden");
  if (bus_.isConnected()) {
    // Which interface this KWin has, asked once.
    const auto ask = QDBusMessage::createMethodCall(service, nightLightPath,
                                                    QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                    QStringLiteral("Introspect"));
    // `calls_` owns the watcher, so destroying the service deletes it and the lambda can't run
    // with a dangling `this`.
    auto* call = new QDBusPendingCallWatcher(bus_.get().asyncCall(ask), &calls_);
    QObject::connect(call, &QDBusPendingCallWatcher::finished, call, [this, call] {
      call->deleteLater();
      learnt(call->isError() ? Interface::colorCorrect : interfaceOf(call->reply()));
    });
  }
  // A run that ended without giving the screens back left its marker.
  std::error_code error;
  // `symlink_status` does not follow a link, so only a plain file counts as the marker; with
  // `error` passed, a missing file gives "not found" and no exception.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(marker(), error))) {
    logger_.notice("Giving the screens' colour temperature back to KWin, which an earlier run kept");
    // The interface is still unknown here, so this call waits in `waiting_` and goes out first
    // once `learnt` runs.
    send(QStringLiteral("stopPreview"), {});
    std::filesystem::remove(marker(), error);
  }
}

KWinNightColor::~KWinNightColor() = default;

unsigned KWinNightColor::temperature(double strength) {
  // NaN has to be caught first, since `std::clamp` would let it through to `lround`.
  const double limited = std::isnan(strength) ? 0.0 : std::clamp(strength, 0.0, 1.0);
  const double neutral = ColorAdjustment::neutralKelvin, warmest = ColorAdjustment::kelvinRange.lowerBound;
  // With 6500 K neutral and 1900 K warmest, strength 0.5 gives 6500 - 0.5 * 4600 = 4200 K.
  return static_cast<unsigned>(std::lround(neutral - limited * (neutral - warmest)));
}

std::optional<NightShiftState> KWinNightColor::nightShift() const {
  if (refused_ || !bus_.isConnected()) return std::nullopt;
  return NightShiftState{on_, strength_, NightShiftState::Schedule::off()};
}

KWinNightColor::Interface KWinNightColor::interfaceOf(const QDBusMessage& introspection) {
  if (introspection.type() != QDBusMessage::ReplyMessage || introspection.arguments().isEmpty())
    return Interface::colorCorrect;
  const QString xml = introspection.arguments().constFirst().toString();
  // The closing quote is part of the search, so a longer interface name that merely starts the
  // same does not match.
  return xml.contains(QStringLiteral("<interface name=\"%1\"").arg(QLatin1String(nightLightInterface)))
             ? Interface::nightLight
             : Interface::colorCorrect;
}

void KWinNightColor::learnt(Interface found) {
  if (interface_ != Interface::unknown) return;
  interface_ = found;
  logger_.notice("KWin's colour temperature through {}",
                 found == Interface::nightLight ? nightLightInterface : interface);
  // `interface_` is set before this loop because `dispatch` addresses its calls by it; the
  // exchange leaves the queue empty, so no call is sent twice.
  for (const auto& call : std::exchange(waiting_, {})) dispatch(call);
}

QDBusMessage KWinNightColor::callTo(Interface target, const QString& method) const {
  return target == Interface::nightLight
             ? QDBusMessage::createMethodCall(service, nightLightPath, nightLightInterface, method)
             : QDBusMessage::createMethodCall(service, path, interface, method);
}

void KWinNightColor::send(const QString& method, const QVariantList& arguments) {
  if (interface_ == Interface::unknown) {
    waiting_.push_back({method, arguments});
    return;
  }
  dispatch({method, arguments});
}

void KWinNightColor::dispatch(const Call& wanted) {
  const QString& method = wanted.method;
  auto message = callTo(interface_, method);
  message.setArguments(wanted.arguments);
  auto* call = new QDBusPendingCallWatcher(bus_.get().asyncCall(message), &calls_);
  // `method` is captured by value, as `wanted` may be gone when the reply comes.
  QObject::connect(call, &QDBusPendingCallWatcher::finished, call, [this, call, method] {
    call->deleteLater();
    if (!call->isError() || refused_) return;
    refused_ = true;
    logger_.error("KWin refused {}: {}; night colour unavailable", method.toStdString(),
                  call->error().message().toStdString());
  });
}

bool KWinNightColor::setNightShift(bool on) {
  if (!nightShift()) return false;
  on_ = on;
  std::error_code error;
  if (on) {
    // The marker is written before the call, so a crash between the two still leaves a trace for
    // the next start.
    std::ofstream(marker()) << "preview\n";
    send(QStringLiteral("preview"), {QVariant::fromValue(temperature(strength_))});
  } else {
    send(QStringLiteral("stopPreview"), {});
    std::filesystem::remove(marker(), error);
  }
  logger_.notice("Night colour {} at {} K", on ? "on" : "off", temperature(strength_));
  return true;
}

bool KWinNightColor::setNightShiftStrength(double strength) {
  if (!nightShift()) return false;
  strength_ = std::isnan(strength) ? 0.0 : std::clamp(strength, 0.0, 1.0);
  // While off, the strength is only remembered, and the next `setNightShift(true)` shows it.
  if (on_) send(QStringLiteral("preview"), {QVariant::fromValue(temperature(strength_))});
  return true;
}

void KWinNightColor::restore() {
  if (!on_ || !bus_.isConnected()) return;
  on_ = false;
  // A queued `preview` must not go out after the screens are given back.
  waiting_.clear();
  const int bound = static_cast<int>(quitBound.count());
  if (interface_ == Interface::unknown) {
    // KWin has not said yet which interface it has: both are asked to give the screens back.
    for (const auto target : {Interface::nightLight, Interface::colorCorrect})
      bus_.get().call(callTo(target, QStringLiteral("stopPreview")), QDBus::Block, bound);
  } else {
    bus_.get().call(callTo(interface_, QStringLiteral("stopPreview")), QDBus::Block, bound);
  }
  std::error_code error;
  std::filesystem::remove(marker(), error);
}

}  // namespace tarnivox
