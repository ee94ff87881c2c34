// Tarnivox: the application entry.
#include <QApplication>

#include <memory>

#include "App/SimulatedDesk.hpp"
#include "App/TerminationSignals.hpp"
#include "Entities/Common/AppIdentity.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/SystemClock.hpp"
#include "Platform/Common/AppPaths.hpp"
#include "Platform/DDC/DDCBrightnessService.hpp"
#include "Platform/DDC/IOAVServiceDDC.hpp"
#include "Platform/DDC/ThreadTransferExecutor.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/Display/IORegistryDisplayInfo.hpp"
#include "Platform/Log/TerminalLogSink.hpp"
#include "Platform/Settings/FileSettingsStore.hpp"

namespace {

using namespace tarnivox;

void logDisplays(const Logger& log, const DisplayRepository& repository, const DisplayInfoService& info) {
  for (const auto& display : repository.displays()) {
    const auto& mode = display.currentMode();
    log.notice("Display {} «{}» {}: {}×{} px at {} Hz", display.id(), display.name(),
               repository.hardwareKey(display.id()), mode ? mode->pixelWidth : 0, mode ? mode->pixelHeight : 0,
               mode ? mode->refreshRate : 0);
    if (const auto facts = info.info(display.id()); facts && facts->edid && facts->edid->name)
      log.notice("Display {} EDID name: {}", display.id(), *facts->edid->name);
  }
}

// Reads the monitors' brightness over DDC/CI once the event loop runs.
QCoro::Task<void> logDDCBrightness(const Logger& log, DDCBrightnessService& brightness, DDCService& ddc) {
  co_await brightness.refresh();
  for (const auto display : co_await ddc.controllableDisplays()) {
    if (const auto level = brightness.brightness(display))
      log.notice("Display {} brightness over DDC/CI: {}%", display, static_cast<int>(level->value() * 100.0f + 0.5f));
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarnivox;

  // Without a display server the application runs on Qt's offscreen platform.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");

  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(AppIdentity::name.data(), AppIdentity::name.size()));
  QApplication::setOrganizationDomain(QStringLiteral("tarnivox.io"));
  QApplication::setQuitOnLastWindowClosed(false);

  // Declared first, so that they outlive everything that logs.
  const ScopedLogSink logStore(std::make_shared<LogStore>());
  const ScopedLogSink terminal(std::make_shared<TerminalLogSink>());
  const Logger log{"App"};

  SystemClock clock;
  FileSettingsStore settings(AppPaths::settingsFile(), clock);

  std::optional<SimulatedDesk> desk;
  try {
    desk.emplace(QApplication::arguments(), AppPaths::appSupportDirectory() + QStringLiteral("/Desk"));
  } catch (const DecodingError& error) {
    log.error("Cannot start on the desk file: {}", error.what());
    return 1;
  }
  CGDisplayRepository displays(desk->state());
  logDisplays(log, displays, IORegistryDisplayInfo(desk->state()));
  ThreadTransferExecutor transfers;
  IOAVServiceDDC ddc(desk->state(), clock, transfers);
  DDCBrightnessService ddcBrightness(ddc);

  TerminationSignals termination;
  QObject::connect(&termination, &TerminationSignals::terminationRequested, &application, [&](int signalNumber) {
    log.notice("Received signal {}; quitting", signalNumber);
    QApplication::quit();
  });

  log.notice("Tarnivox is ready");
  auto ddcReport = logDDCBrightness(log, ddcBrightness, ddc);
  const int status = QApplication::exec();
  settings.flush();
  log.notice("Tarnivox has quit");
  return status;
}
