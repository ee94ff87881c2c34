// Tarnivox: the application entry.
#include <QApplication>

#include <memory>

#include "App/SimulatedDesk.hpp"
#include "App/TerminationSignals.hpp"
#include "Entities/Common/AppIdentity.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/SystemClock.hpp"
#include "Platform/Common/AppPaths.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/Log/TerminalLogSink.hpp"
#include "Platform/Settings/FileSettingsStore.hpp"

namespace {

using namespace tarnivox;

void logDisplays(const Logger& log, const DisplayRepository& repository) {
  for (const auto& display : repository.displays()) {
    const auto& mode = display.currentMode();
    log.notice("Display {} «{}» {}: {}×{} px at {} Hz", display.id(), display.name(),
               repository.hardwareKey(display.id()), mode ? mode->pixelWidth : 0, mode ? mode->pixelHeight : 0,
               mode ? mode->refreshRate : 0);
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

  auto logStore = std::make_shared<LogStore>();
  auto terminal = std::make_shared<TerminalLogSink>();
  LogRouter::shared().addSink(logStore);
  LogRouter::shared().addSink(terminal);
  const Logger log{"App"};

  SystemClock clock;
  FileSettingsStore settings(AppPaths::settingsFile(), clock);

  std::optional<SimulatedDesk> desk;
  try {
    desk.emplace(QApplication::arguments(), AppPaths::appSupportDirectory() + QStringLiteral("/Desk"));
  } catch (const DecodingError& error) {
    log.error("Cannot start on the desk file: {}", error.what());
    LogRouter::shared().removeSink(terminal);
    LogRouter::shared().removeSink(logStore);
    return 1;
  }
  CGDisplayRepository displays(desk->state());
  logDisplays(log, displays);

  TerminationSignals termination;
  QObject::connect(&termination, &TerminationSignals::terminationRequested, &application, [&](int signalNumber) {
    log.notice("Received signal {}; quitting", signalNumber);
    QApplication::quit();
  });

  log.notice("Tarnivox is ready");
  const int status = QApplication::exec();
  settings.flush();
  log.notice("Tarnivox has quit");
  LogRouter::shared().removeSink(terminal);
  LogRouter::shared().removeSink(logStore);
  return status;
}
