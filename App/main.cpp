// Tarnivox: the application entry. One copy runs per user: a later launch hands its links (or
// the link that opens the desk) to the running copy and exits. The first copy builds the
// composition root over the world chosen at start (the real displays, or the simulated desk) and
// runs until it is asked to quit.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QTranslator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "App/AppComposition.hpp"
#include "App/Composition/ChooseWorld.hpp"
#include "App/FontDatabaseWarmUp.hpp"
#include "App/AppDelegate.hpp"
#include "App/AppOptions.hpp"
#include "App/PaintTrace.hpp"
#include "App/QtPlatformChoice.hpp"
#include "App/QuitRequest.hpp"
#include "App/SimulatedDesk.hpp"
#include "App/SingleInstance.hpp"
#include "App/StartupTrace.hpp"
#include "App/TerminationSignals.hpp"
#include "App/UpdateController.hpp"
#include "Screens/MainWindow/General/GeneralPageContent.hpp"
#include "Shared/Common/BlockingWork.hpp"
#include "Shared/Controls/FocusRing.hpp"
#include "Shared/Controls/PopupAccessibility.hpp"
#include "Shared/Style/AppIcon.hpp"
#include "Entities/Command/AppCommand.hpp"
#include "Entities/Command/ControlProtocol.hpp"
#include "Entities/Common/AppIdentity.hpp"
#include "Entities/Common/AppPaths.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/SystemClock.hpp"
#include "Platform/Common/FolderMigration.hpp"
#include "Platform/Credentials/FileCredentialStore.hpp"
#include "Platform/DDC/ThreadTransferExecutor.hpp"
#include "Platform/Log/LogFileRecorder.hpp"
#include "Platform/Log/QtMessageFilter.hpp"
#include "Platform/Log/TerminalLogSink.hpp"
#include "Platform/LoginItem/XDGAutostartLoginItem.hpp"
#include "Platform/Widgets/WidgetStore.hpp"
#include "Platform/Presets/JSONPresetStore.hpp"
#include "Platform/Settings/FileSettingsStore.hpp"
#include "System/Keyboard/DeskKeyboard.hpp"
#include "System/Power/PowerSupplyClass.hpp"
#include "System/WindowServer/WindowServer.hpp"
#include "System/Workspace/Workspace.hpp"

namespace {

using namespace tarnivox;

// The `tvx` program: beside the application when installed, else in the build tree's CLI folder.
std::filesystem::path toolLocation() {
  const QDir folder(QCoreApplication::applicationDirPath());
  const auto beside = folder.filePath(QStringLiteral("tvx"));
  if (QFileInfo(beside).isExecutable()) return beside.toStdString();
  return QDir::cleanPath(folder.filePath(QStringLiteral("../CLI/tvx"))).toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarnivox;
  // The log's sinks, first of all, so that they outlive everything that logs and miss nothing:
  // the in-process store the console reads, the terminal, and the records of the start, which the
  // log file takes first when it opens late in start-up.
  const auto startLog = std::make_shared<LogStore>(LogFileRecorder::startCapacity);
  const ScopedLogSink startLogSink(startLog);
  const auto logStore = std::make_shared<LogStore>();
  const ScopedLogSink logStoreSink(logStore);
  const ScopedLogSink terminal(
      std::make_shared<TerminalLogSink>(TerminalLogSink::minimumNamed(std::getenv(TerminalLogSink::levelVariable))));
  StartupTrace startup;  // it times the steps from here on
  startup.begin("Qt application");
  QtMessageFilter::install();

  // Without a display server the application runs on Qt's offscreen platform; in a Wayland
  // session with XWayland every window runs on XWayland, where it can be placed.
  if (const auto platform = QtPlatformChoice::apply(); platform && *platform == "xcb")
    Logger{"App"}.notice("Wayland session: the windows run on XWayland ({})", std::getenv("DISPLAY"));

  // On X11 the window's pictures go to the server through the connection rather than through
  // shared memory: after a shared-memory put, Qt makes the next repaint of the same pixels wait
  // for a round trip to the server, which costs every frame of an animation two more wake-ups.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");

  QApplication application(argc, argv);
  listPopupsForAccessibility();
  FocusRing::install();
  PaintTrace::installFromEnvironment();
  QApplication::setApplicationName(QString::fromUtf8(AppIdentity::name.data(), AppIdentity::name.size()));
  QApplication::setOrganizationDomain(QStringLiteral("tarnivox.io"));
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(AppIcon::icon());

  // QApplication has taken out Qt's own options; what is left is ours.
  const auto options = AppOptions::parse(QApplication::arguments());
  if (options.action == AppOptions::Action::help) {
    std::fwrite(AppOptions::usage.data(), 1, AppOptions::usage.size(), stdout);
    return 0;
  }
  if (options.action == AppOptions::Action::refuse) {
    std::fprintf(stderr, "%s\n", options.error.toUtf8().constData());
    return 2;
  }

  const Logger log{"App"};
  if (options.droppedLinks > 0)
    log.error("Dropped {} link argument(s) holding a control character", options.droppedLinks);
  startup.begin("single instance");

  // SIGTERM and SIGINT quit in order from here on, before any socket of ours exists. The request
  // is taken up by the event loop: a signal during start-up waits for the end of start-up.
  TerminationSignals termination;
  QPointer<AppDelegate> firstCopy;
  QObject::connect(&termination, &TerminationSignals::terminationRequested, &application, [&](int signalNumber) {
    log.notice("Received signal {}; quitting", signalNumber);
    if (firstCopy)
      firstCopy->requestTermination();
    else
      QCoreApplication::quit();  // a later copy handing over its links, or the first one winding down
  });

  SystemClock clock;
  const AppPaths paths = AppPaths::current();
  std::optional<SingleInstance> instance;
  instance.emplace(paths.runtime, clock);
  if (!instance->isFirst()) {
    auto links = options.links;
    if (links.empty()) {
      if (const auto desk = AppCommand::open(AppCommand::Surface::desk).url()) links.push_back(*desk);
    }
    log.notice("Already running as pid {}; handing over {} URL(s) and exiting", instance->runningPid(), links.size());
    instance->handOver(std::move(links), [] { QCoreApplication::exit(0); });
    return QApplication::exec();
  }
  // The first text laid out waits for the font database, which reads the system's font
  // configuration: it is filled on a thread of its own from here, while the rest of start-up and
  // the first display refresh run (nothing lays out text before the main window, which waits for
  // that refresh). Joined before the application object goes.
  const FontDatabaseWarmUp fontDatabase;

  startup.begin("settings");

  FolderMigration::run(paths);
  FileSettingsStore settings(QString::fromStdString(paths.settingsFile().string()), clock);
  // The language the user chose, where a translation of it is installed beside the program.
  QTranslator translator;
  if (const auto& language = GeneralPageContent::launchLanguage(settings); !language.isEmpty()) {
    if (translator.load(QStringLiteral("tarnivox_") + language,
                        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))))
      QCoreApplication::installTranslator(&translator);
    else
      log.info("No translation for the language {}; the interface stays Russian", language.toStdString());
  }
  startup.begin("desk");
  std::optional<SimulatedDesk> desk;
  try {
    desk.emplace(QApplication::arguments(), QString::fromStdString((paths.data / "Desk").string()));
  } catch (const DecodingError& error) {
    log.error("Cannot start on the desk file: {}", error.what());
    return 1;
  }
  WindowServer windows(desk->state());
  Workspace workspace(desk->state());
  PowerSupplyClass power;
  ThreadTransferExecutor transfers;
  DeskKeyboard keyboard(desk->state());

  int status = 0;
  {
    AppEnvironment environment{clock, settings, logStore, ControlProtocol::socketURL(paths), paths.home, toolLocation(),
                               LogFileRecorder::defaultFile(), FileCredentialStore::defaultFolder(),
                               JSONPresetStore::defaultPath(), XDGAutostartLoginItem::defaultFile(),
                               QCoreApplication::applicationFilePath(), UpdateController::buildPublicKey()};
    environment.startLog = startLog;
    environment.widgetSnapshot = WidgetStore::fileLocation();
    environment.offersAutomation = true;
    environment.startOptions = options.startOptions();
    // The platform's facilities, screen capture and what stands on it among them.
    SimulatedDeskWorld world{desk->state(), windows, workspace, power, transfers, keyboard};
    world.capture = true;
    // The world the facilities come from: the real displays, or the simulated desk.
    const auto request = WorldRequest::current(options.builtInDesk, desk->path(), paths.runtime);
    startup.begin("world");
    auto facilities = chooseWorld(request, world, clock, settings);
    AppComposition app(std::move(environment), std::move(facilities), &startup);
    startup.begin("delegate");
    AppDelegate delegate(app, clock, settings, [] { QCoreApplication::quit(); });
    firstCopy = &delegate;
    instance->onLinks = [&](std::vector<std::string> links) {
      for (const auto& link : links) log.notice("Received {} from another launch", link);
      delegate.open(links);
    };

    if (!options.links.empty()) delegate.open(options.links);
    delegate.didFinishLaunching();
    app.serveWaitingCommands();
    startup.end();
    log.notice("Tarnivox is ready");
    status = QApplication::exec();
  }
  settings.flush();
  // Work still running on the thread pool (a large file read in the background) does not hold
  // the process past the quit's own bound: it is abandoned, and the process ends without the
  // destructors that would wait for it.
  const auto bound = QDeadlineTimer(QuitRequest::watchdog);
  const auto waitFor = [&bound](QThreadPool& pool) {
    return pool.waitForDone(static_cast<int>(std::max<qint64>(0, bound.remainingTime())));
  };
  if (!waitFor(blockingWorkPool()) || !waitFor(*QThreadPool::globalInstance())) {
    log.error("Background work still running {} s after the quit; quitting without it",
              std::chrono::duration_cast<std::chrono::seconds>(QuitRequest::watchdog).count());
    instance.reset();  // its socket goes, as at every quit
    log.notice("Tarnivox has quit");
    std::fflush(nullptr);
    std::_Exit(status);
  }
  log.notice("Tarnivox has quit");
  return status;
}
