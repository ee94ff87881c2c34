#include "Linux/KWin/KWinNightColor.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include "Entities/ColorAdjust/ColorAdjustment.hpp"

namespace tarnivox {

KWinNightColor::KWinNightColor(const QString& bus, std::filesystem::path runtimeFolder)
    : bus_(QDBusConnection::SessionBus, bus, QStringLiteral("KWin night colour")),
      runtimeFolder_(std::move(runtimeFolder)) {
  logger_.notice("No True Tone or grayscale switch on KDE Plasma; hidden");
  // A run that ended without giving the screens back left its marker.
  std::error_code error;
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(marker(), error))) {
    logger_.notice("Giving the screens' colour temperature back to KWin, which an earlier run kept");
    send(QStringLiteral("stopPreview"), {});
    std::filesystem::remove(marker(), error);
  }
}

KWinNightColor::~KWinNightColor() = default;

unsigned KWinNightColor::temperature(double strength) {
  const double limited = std::isnan(strength) ? 0.0 : std::clamp(strength, 0.0, 1.0);
  const double neutral = ColorAdjustment::neutralKelvin, warmest = ColorAdjustment::kelvinRange.lowerBound;
  return static_cast<unsigned>(std::lround(neutral - limited * (neutral - warmest)));
}

std::optional<NightShiftState> KWinNightColor::nightShift() const {
  if (refused_ || !bus_.isConnected()) return std::nullopt;
  return NightShiftState{on_, strength_, NightShiftState::Schedule::off()};
}

void KWinNightColor::send(const QString& method, const QVariantList& arguments) {
  auto message = QDBusMessage::createMethodCall(service, path, interface, method);
  message.setArguments(arguments);
  auto* call = new QDBusPendingCallWatcher(bus_.get().asyncCall(message), &calls_);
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
  if (on_) send(QStringLiteral("preview"), {QVariant::fromValue(temperature(strength_))});
  return true;
}

void KWinNightColor::restore() {
  if (!on_ || !bus_.isConnected()) return;
  on_ = false;
  auto message = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("stopPreview"));
  bus_.get().call(message, QDBus::Block, static_cast<int>(quitBound.count()));
  std::error_code error;
  std::filesystem::remove(marker(), error);
}

}  // namespace tarnivox
