// Tarnivox: the application entry.
#include <QApplication>

#include <memory>

#include "App/TerminationSignals.hpp"
#include "Entities/Common/AppIdentity.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/SystemClock.hpp"
#include "Platform/Common/AppPaths.hpp"
#include "Platform/Log/TerminalLogSink.hpp"
#include "Platform/Settings/FileSettingsStore.hpp"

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
