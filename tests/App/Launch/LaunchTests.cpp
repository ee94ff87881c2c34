// The application as a user starts it: headless, in a home folder of its own, on the built-in
// desk. A second launch hands its link to the first and exits; `tvx list` answers right after
// launch, with and without a runtime folder; SIGTERM quits cleanly and leaves no socket behind;
// a home laid out the earlier way keeps every preset and setting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Entities/Settings/SettingsArchive.hpp"
#include "Support/FileContents.hpp"
#include "Support/HostileFiles.hpp"
#include "Support/TempDir.hpp"

using ::testing::HasSubstr;

namespace tarnivox {
namespace {

class Launch : public ::testing::Test {
 protected:
  // How long a start, a command or a quit may take before the run counts as broken: a bound that
  // holds on a machine ten times slower than a busy one, never a pause.
  static constexpr int bound = 60'000;
  static constexpr char settingsText[] = R"({"commandLineEnabled": true})";
  // A desk of one built-in display.
  static constexpr char oneDisplayDesk[] = R"({"displays": [{"id": 1, "builtIn": true, "main": true,
    "screenName": "Built-in Display", "modes": [{"id": 1, "width": 1512, "height": 982, "pixelWidth": 3024,
    "pixelHeight": 1964, "refreshRate": 60}]}]})";

  void SetUp() override {
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.path(".local/share"));
    environment.insert("XDG_CONFIG_HOME", home.path(".config"));
    environment.insert("XDG_STATE_HOME", home.path(".local/state"));
    environment.insert("XDG_RUNTIME_DIR", home.path("run"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("TARNIVOX_DESK");
    // Never the displays of the machine running the tests: no X server, and a sysfs root of the
    // test's own without DRM connectors, so the application runs on its simulated desk.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("TARNIVOX_SYSFS_ROOT", home.path("sys"));
    // The lines these tests wait for are notices, which the terminal leaves out by default.
    environment.insert("TARNIVOX_LOG_LEVEL", "notice");
    QDir().mkpath(home.path("run"));
    QDir().mkpath(home.path(".config/io.tarnivox.Tarnivox"));
    QFile settings(settingsPath());
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(settingsText);
  }

  void start(QProcess& process, const QStringList& arguments = {}) const {
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TARNIVOX_APP_PATH), arguments);
    ASSERT_TRUE(process.waitForStarted(bound));
  }

  struct Result {
    int status = -1;
    QString out, err;
  };
  Result tvx(const QStringList& words) const {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TARNIVOX_TVX_PATH), words);
    if (!process.waitForFinished(bound)) return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  // Reads what the process has written to standard error until it contains `text`.
  static bool waitForLog(QProcess& process, QString& log, const QString& text, int timeoutMs = bound) {
    // Real time, however many pieces the log arrives in.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
      process.waitForReadyRead(50);
      log += QString::fromUtf8(process.readAllStandardError());
      if (log.contains(text)) return true;
    }
    return false;
  }

  // `tvx list` again until it answers (the channel opens once the commands are ready), within the
  // bound; its last result.
  Result listWhenAnswered() const {
    const QDeadlineTimer deadline(bound);
    Result listing = tvx({"list"});
    while (listing.status != 0 && !deadline.hasExpired()) {
      QThread::msleep(100);
      listing = tvx({"list"});
    }
    return listing;
  }

  QString settingsPath() const { return home.path(".config/io.tarnivox.Tarnivox/settings.json"); }

  // Starts the application and waits until it is ready and `tvx list` gives the desk's three
  // displays (the channel opens once the commands are ready).
  void startAndList(QProcess& process, QString& log) const {
    start(process);
    ASSERT_TRUE(waitForLog(process, log, "Tarnivox is ready")) << log.toStdString();
    const Result listing = listWhenAnswered();
    ASSERT_EQ(listing.status, 0) << log.toStdString();
    EXPECT_EQ(listing.out.count('\n'), 3) << listing.out.toStdString();
  }

  std::filesystem::path path(const char* below) const { return home.path(below).toStdString(); }
  std::filesystem::path runtimeFolder() const { return path("run/io.tarnivox.Tarnivox"); }
  std::filesystem::path dataFolder() const { return path(".local/share/io.tarnivox.Tarnivox"); }
  static bool exists(const std::filesystem::path& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
  }

  testing::TempDir home;
  QProcessEnvironment environment;
};

TEST_F(Launch, ASecondLaunchHandsTheDeskLinkToTheFirstAndSIGTERMLeavesNoSocket) {
  QProcess first;
  QString firstLog;
  ASSERT_NO_FATAL_FAILURE(startAndList(first, firstLog));
  // At start, the monitor of the built-in desk as its EDID names it.
  EXPECT_THAT(firstLog.toStdString(), HasSubstr("Display 2 EDID name: DELL U2720Q"));
  EXPECT_TRUE(exists(runtimeFolder() / "control.sock"));
  EXPECT_TRUE(exists(runtimeFolder() / "instance.lock"));
  EXPECT_FALSE(exists(dataFolder() / "control.sock"));

  QProcess second;
  start(second);
  ASSERT_TRUE(second.waitForFinished(bound));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  const auto secondLog = QString::fromUtf8(second.readAllStandardError());
  EXPECT_THAT(secondLog.toStdString(),
              HasSubstr("Already running as pid " + std::to_string(first.processId()) +
                        "; handing over 1 URL(s) and exiting"));
  EXPECT_THAT(secondLog.toStdString(), ::testing::Not(HasSubstr("Tarnivox is ready")));
  EXPECT_TRUE(waitForLog(first, firstLog, "Received tarnivox://open/desk from another launch")) << firstLog.toStdString();

  first.terminate();  // SIGTERM
  ASSERT_TRUE(first.waitForFinished(bound));
  firstLog += QString::fromUtf8(first.readAllStandardError());
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0) << firstLog.toStdString();
  EXPECT_THAT(firstLog.toStdString(), HasSubstr("Tarnivox has quit"));
  EXPECT_FALSE(exists(runtimeFolder() / "control.sock"));
  EXPECT_FALSE(exists(runtimeFolder() / "instance.sock"));
  // The log went to the state folder, and nothing to ~/Logs.
  EXPECT_TRUE(exists(path(".local/state/io.tarnivox.Tarnivox/Tarnivox.log")));
  EXPECT_FALSE(exists(path("Logs")));

  // With the first copy gone, the next launch is the first copy again.
  QProcess next;
  start(next);
  QString nextLog;
  EXPECT_TRUE(waitForLog(next, nextLog, "Tarnivox is ready")) << nextLog.toStdString();
  next.terminate();
  EXPECT_TRUE(next.waitForFinished(bound));
}

TEST_F(Launch, ALinkGivenToASecondLaunchReachesTheFirst) {
  QProcess first;
  start(first);
  QString firstLog;
  ASSERT_TRUE(waitForLog(first, firstLog, "Tarnivox is ready")) << firstLog.toStdString();

  QProcess second;
  start(second, {"tarnivox://open/pult"});
  ASSERT_TRUE(second.waitForFinished(bound));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(waitForLog(first, firstLog, "Received tarnivox://open/pult from another launch")) << firstLog.toStdString();
  first.terminate();
  EXPECT_TRUE(first.waitForFinished(bound));
}

// The libraries of the real machine's facilities are opened when one is first used: a start on the
// built-in desk, without a window, loads none of them.
TEST_F(Launch, AHeadlessStartOnTheDeskLoadsNoLibraryOfTheRealFacilities) {
  QProcess app;
  QString log;
  ASSERT_NO_FATAL_FAILURE(startAndList(app, log));
  const auto maps = testing::readFile(QStringLiteral("/proc/%1/maps").arg(app.processId()));
  ASSERT_THAT(maps, HasSubstr("libQt6Core.so"));  // the process's own map, read while it runs
  for (const char* library :
       {"/libudev.so", "/libxcb-randr.so", "/libxcb-dpms.so", "/libxcb-keysyms.so", "/libpulse.so", "/libpipewire-0.3.so"})
    EXPECT_THAT(maps, ::testing::Not(HasSubstr(library)));
  app.terminate();
  EXPECT_TRUE(app.waitForFinished(bound));
}

TEST_F(Launch, ASignalDuringStartUpQuitsInOrderAndLeavesNoSocket) {
  // The desk file is a pipe: start-up reads it after the instance socket exists and before the
  // composition root and the delegate do, and stops there until the test writes to it.
  const QString deskPath = home.path("desk.json");
  ASSERT_EQ(::mkfifo(deskPath.toLocal8Bit().constData(), 0600), 0);
  environment.insert("TARNIVOX_DESK", deskPath);
  QProcess app;
  start(app);
  const auto instanceSocket = runtimeFolder() / "instance.sock";
  for (int round = 0; !std::filesystem::exists(std::filesystem::symlink_status(instanceSocket)); ++round) {
    ASSERT_LT(round, 6000) << "no instance socket";
    ASSERT_FALSE(app.waitForFinished(10)) << app.readAllStandardError().toStdString();
  }

  ASSERT_EQ(::kill(static_cast<pid_t>(app.processId()), SIGTERM), 0);
  // Start-up goes on once the desk arrives; a process the signal has ended reads nothing.
  int pipe = -1;
  for (int round = 0; round < 6000; ++round) {
    pipe = ::open(deskPath.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (pipe >= 0 || errno != ENXIO || app.waitForFinished(10)) break;
  }
  if (pipe >= 0) {
    EXPECT_EQ(::write(pipe, oneDisplayDesk, sizeof oneDisplayDesk - 1), static_cast<ssize_t>(sizeof oneDisplayDesk - 1));
    ::close(pipe);
  }

  ASSERT_TRUE(app.waitForFinished(bound));
  const auto log = QString::fromUtf8(app.readAllStandardError()).toStdString();
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << log;
  EXPECT_EQ(app.exitCode(), 0) << log;
  EXPECT_THAT(log, HasSubstr("Received signal 15; quitting"));
  EXPECT_THAT(log, HasSubstr("Tarnivox has quit"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(instanceSocket)));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(runtimeFolder() / "control.sock")));
}

// What no settings or presets file can be, and a stored value nested a million levels deep, stop
// no start: the application gets ready, the log says why once, and a SIGTERM quits it in order.
TEST_F(Launch, HostileStoredFilesStopNoStart) {
  struct Case {
    std::string what;
    QString path;
    std::function<void(const QString&)> make;
    QString logged;
  };
  const QString presetsPath = home.path(".local/share/io.tarnivox.Tarnivox/presets.json");
  std::vector<Case> cases;
  // The settings and presets files are read up to an archive's size.
  for (const auto& file : testing::unreadableFiles(SettingsArchive::maximumSize)) {
    cases.push_back({std::string("settings: ") + file.what, settingsPath(), file.make,
                     "The settings file cannot be read; it was moved aside"});
    cases.push_back({std::string("presets: ") + file.what, presetsPath, file.make,
                     "Presets file unreadable, starting empty"});
  }
  const QByteArray deep = QByteArray::fromStdString(testing::nestedArrays(1'000'000));
  cases.push_back({"settings nested a million levels deep", settingsPath(),
                   [&](const QString& path) { testing::writeFile(path, R"({"deep": )" + deep.toStdString() + "}"); },
                   "The settings file cannot be read; it was moved aside"});
  cases.push_back({"stored filters nested a million levels deep", settingsPath(),
                   [&](const QString& path) {
                     const QByteArray filters = R"({"0-0-1": {"contrast": )" + deep + "}}";
                     testing::writeFile(path, R"({"videoFilters": {"$data": ")" + filters.toBase64().toStdString() + R"("}})");
                   },
                   "The stored setting videoFilters does not read and is left as it is"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(settingsPath());
    QFile::remove(presetsPath);
    QDir(home.path(".config/io.tarnivox.Tarnivox")).removeRecursively();
    QDir(home.path(".local/share/io.tarnivox.Tarnivox")).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(c.path).absolutePath()));
    ASSERT_NO_FATAL_FAILURE(c.make(c.path));
    QProcess app;
    QString log;
    start(app);
    const bool ready = waitForLog(app, log, "Tarnivox is ready", 120'000);
    if (!ready) {
      // Let a start held on a pipe go on, so that the process can be ended.
      const int writer = ::open(c.path.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
    app.terminate();
    EXPECT_TRUE(app.waitForFinished(bound) || (app.kill(), app.waitForFinished(bound)));
    log += QString::fromUtf8(app.readAllStandardError());
    EXPECT_TRUE(ready) << log.toStdString();
    EXPECT_EQ(log.count(c.logged), 1) << log.toStdString();
    EXPECT_THAT(log.toStdString(), HasSubstr("Tarnivox has quit"));
  }
}

// Work on the thread pool that does not end (here the desktop picture is a pipe whose reader
// waits on it for as long as the test holds its other end) does not hold the process after a
// quit: it is abandoned once the quit's own bound has passed, and the process ends in order.
TEST_F(Launch, AQuitDoesNotWaitForBackgroundWorkThatNeverEnds) {
  const QString picture = home.path("picture.png");
  ASSERT_EQ(::mkfifo(picture.toLocal8Bit().constData(), 0600), 0);
  const QString deskPath = home.path("desk.json");
  QFile desk(deskPath);
  ASSERT_TRUE(desk.open(QIODevice::WriteOnly));
  desk.write(QByteArray(oneDisplayDesk).replace(R"("screenName")", R"("wallpaper": "picture.png", "screenName")"));
  desk.close();
  environment.insert("TARNIVOX_DESK", deskPath);
  QProcess app;
  QString log;
  start(app);
  ASSERT_TRUE(waitForLog(app, log, "Tarnivox is ready")) << log.toStdString();
  // Once the picture's reader has the pipe open, the test holds the writing end and writes nothing.
  int writer = -1;
  for (int round = 0; writer < 0; ++round) {
    ASSERT_LT(round, 6000) << "nothing reads the picture";
    writer = ::open(picture.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0) {
      ASSERT_FALSE(app.waitForFinished(10)) << app.readAllStandardError().toStdString();
    }
  }

  app.terminate();  // SIGTERM
  const bool ended = app.waitForFinished(120'000);
  ::close(writer);
  ASSERT_TRUE(ended || app.waitForFinished(bound));
  log += QString::fromUtf8(app.readAllStandardError());
  ASSERT_TRUE(ended) << "the process waited for the picture: " << log.toStdString();
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 0) << log.toStdString();
  EXPECT_EQ(log.count("Background work still running 3 s after the quit; quitting without it"), 1) << log.toStdString();
  EXPECT_LT(log.indexOf("quitting without it"), log.indexOf("Tarnivox has quit"));
  EXPECT_FALSE(exists(runtimeFolder() / "instance.sock"));
  EXPECT_FALSE(exists(runtimeFolder() / "control.sock"));
}

// `tvx resolution` switches the built-in desk's 27-inch monitor, preferring the HiDPI group of the
// size, and names a size it does not have.
TEST_F(Launch, TvxResolutionSwitchesTheMonitorAndNamesASizeItLacks) {
  QProcess app;
  QString log;
  ASSERT_NO_FATAL_FAILURE(startAndList(app, log));
  const Result switched = tvx({"resolution", "DELL U2720Q", "2560x1440"});
  EXPECT_EQ(switched.status, 0) << switched.err.toStdString();
  EXPECT_TRUE(switched.err.isEmpty()) << switched.err.toStdString();
  // The listing follows once the display list has heard of the change.
  const QString row = "DELL U2720Q\t4268-16816-1112687436\t";
  QString listing;
  const QDeadlineTimer deadline(bound);
  while (!deadline.hasExpired()) {
    listing = tvx({"list"}).out;
    const auto line = listing.mid(listing.indexOf(row)).section('\n', 0, 0);
    if (line.endsWith("2560×1440 HiDPI 60 Гц")) break;
    QThread::msleep(100);
  }
  EXPECT_THAT(listing.toStdString(), HasSubstr("2560×1440 HiDPI 60 Гц")) << log.toStdString();

  const Result missing = tvx({"resolution", "DELL U2720Q", "1280x720", "hidpi"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err.toStdString(), "tvx: У «DELL U2720Q» нет разрешения 1280×720\n");
  EXPECT_TRUE(missing.out.isEmpty());
  app.terminate();
  EXPECT_TRUE(app.waitForFinished(bound));
}

// Without $XDG_RUNTIME_DIR the sockets and the lock lie in the data folder, and tvx finds them there.
TEST_F(Launch, WithoutARuntimeFolderTvxListFindsTheSocketInTheDataFolder) {
  environment.remove("XDG_RUNTIME_DIR");
  QProcess first;
  QString log;
  ASSERT_NO_FATAL_FAILURE(startAndList(first, log));
  EXPECT_TRUE(exists(dataFolder() / "control.sock"));
  EXPECT_TRUE(exists(dataFolder() / "instance.lock"));
  EXPECT_FALSE(exists(runtimeFolder()));
  first.terminate();
  EXPECT_TRUE(first.waitForFinished(bound));
  EXPECT_FALSE(exists(path("Logs")));
}

// A virtual screen saved by an earlier run is made again before the first display list, so the
// first `tvx list` after launch already shows four displays, the screen among them.
TEST_F(Launch, ASavedVirtualScreenIsListedByTheFirstTvxList) {
  const QByteArray screens =
      R"([{"id":"5A4B1C2D-0000-4000-8000-000000000001","name":"Виртуальный 1","width":2560,"height":1440,)"
      R"("hiDPI":true,"ppi":218,"productID":22099,"serialNum":7}])";
  QFile settings(settingsPath());
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
  settings.write(R"({"commandLineEnabled": true, "virtualScreens": {"$data": ")" + screens.toBase64() + R"("}})");
  settings.close();
  QProcess first;
  QString log;
  start(first);
  ASSERT_TRUE(waitForLog(first, log, "Tarnivox is ready")) << log.toStdString();
  const Result listing = listWhenAnswered();
  ASSERT_EQ(listing.status, 0) << log.toStdString();
  EXPECT_EQ(listing.out.count('\n'), 4) << listing.out.toStdString();
  EXPECT_THAT(listing.out.toStdString(), HasSubstr("Виртуальный 1\t45917-22099-7\t"));
  first.terminate();
  EXPECT_TRUE(first.waitForFinished(bound));
}

// A home of the earlier layout: presets and their backup in ~/.local/share/Tarnivox, the log in
// ~/Logs/Tarnivox. The first start moves them over, then finds every preset and setting.
TEST_F(Launch, AHomeOfTheEarlierLayoutKeepsEveryPresetAndSetting) {
  const QByteArray presets = R"({"presets":[)"
                             R"({"id":"11111111-2222-3333-4444-555555555555","name":"Вечер",)"
                             R"("displays":{"4268-16816-1112687436":{"brightness":0.3}}},)"
                             R"({"id":"11111111-2222-3333-4444-666666666666","name":"Утро",)"
                             R"("displays":{"7789-23305-16843009":{"brightness":0.4}}}],)"
                             R"("rules":[]})";
  const std::map<std::string, QByteArray> earlier{{".local/share/Tarnivox/presets.json", presets},
                                                   {".local/share/Tarnivox/presets.json.bak", "an older copy"},
                                                   {"Logs/Tarnivox/Tarnivox.log", "an earlier line\n"}};
  for (const auto& [place, bytes] : earlier) {
    QDir().mkpath(QFileInfo(home.path(QString::fromStdString(place))).path());
    QFile file(home.path(QString::fromStdString(place)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // The setting that opens the channel was read, and both presets are known.
  QProcess first;
  QString log;
  ASSERT_NO_FATAL_FAILURE(startAndList(first, log));
  EXPECT_EQ(log.count("Moved 3 file(s) of the earlier folder layout"), 1) << log.toStdString();
  for (const char* preset : {"Вечер", "Утро"}) {
    const Result applied = tvx({"preset", preset});
    EXPECT_EQ(applied.status, 0) << applied.err.toStdString();
  }
  const auto listing = tvx({"list"}).out.toStdString();
  EXPECT_THAT(listing, HasSubstr("4268-16816-1112687436\t30 %"));
  EXPECT_THAT(listing, HasSubstr("7789-23305-16843009\t40 %"));

  first.terminate();
  ASSERT_TRUE(first.waitForFinished(bound));
  QFile moved(home.path(".local/share/io.tarnivox.Tarnivox/presets.json"));
  ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
  EXPECT_EQ(moved.readAll(), presets);
  QFile backup(home.path(".local/share/io.tarnivox.Tarnivox/presets.json.bak"));
  ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
  EXPECT_EQ(backup.readAll(), "an older copy");
  QFile logFile(home.path(".local/state/io.tarnivox.Tarnivox/Tarnivox.log"));
  ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
  EXPECT_TRUE(logFile.readAll().startsWith("an earlier line\n"));
  EXPECT_FALSE(exists(path(".local/share/Tarnivox")));
  EXPECT_FALSE(exists(path("Logs")));
}

}  // namespace
}  // namespace tarnivox

#include "Support/EventLoop.hpp"
#include "Support/Login1StandIn.hpp"
#include "Support/PrivateBus.hpp"

namespace tarnivox {
namespace {

TEST_F(Launch, KeepAwakeHoldsTheLoginManagersLockWhileRunningAndSIGTERMReleasesIt) {
  testing::PrivateBus bus;
  if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  testing::Login1StandIn login1(bus.address());
  ASSERT_TRUE(login1.isServing());
  environment.insert("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
  QFile settings(settingsPath());
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
  settings.write(R"({"keepAwakeWithExternal": true})");
  settings.close();

  QProcess app;
  start(app);
  QString log;
  // The stand-in answers on this test's event loop.
  const auto logged = [&](const char* text) {
    return testing::pumpUntil(
        [&] {
          log += QString::fromUtf8(app.readAllStandardError());
          return log.contains(text);
        },
        bound);
  };
  ASSERT_TRUE(logged("Preventing idle sleep")) << log.toStdString();
  EXPECT_EQ(login1.held(), 1);
  ASSERT_EQ(login1.inhibitors.size(), 1u);
  EXPECT_EQ(login1.inhibitors[0].arguments,
            (QStringList{"idle", "Tarnivox", "Tarnivox: external display connected", "block"}));

  app.terminate();  // SIGTERM
  EXPECT_TRUE(logged("Tarnivox has quit")) << log.toStdString();
  EXPECT_TRUE(app.waitForFinished(bound));
  // Released by the quit work, not only by the process ending.
  EXPECT_THAT(log.toStdString(), HasSubstr("Idle sleep allowed again"));
  EXPECT_LT(log.indexOf("Idle sleep allowed again"), log.indexOf("Tarnivox has quit"));
  EXPECT_EQ(log.count("Preventing idle sleep"), 1);
  EXPECT_EQ(login1.held(), 0);
  // The default build has no key for updates: one notice, and no check.
  EXPECT_EQ(log.count("Updates are off: the public key for updates still holds its placeholder"), 1)
      << log.toStdString();
}

}  // namespace
}  // namespace tarnivox

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

// What a newcomer sees: a first start on the built-in desk, a display change and a quit print
// only errors on the terminal, none of the platform plug-in's notices; the log file has the
// whole story.
TEST_F(Launch, AFirstStartAndADisplayChangePrintOnlyErrorsOnTheTerminal) {
  environment.remove("TARNIVOX_LOG_LEVEL");
  ASSERT_TRUE(QFile::remove(settingsPath()));  // a first start
  // A runtime folder as the session makes it, which Qt does not warn about.
  QFile::setPermissions(home.path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const auto deskPath = home.path("desk.json");
  const auto writeDesk = [&](const nlohmann::json& desk) {
    QFile file(deskPath + ".new");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(desk.dump()));
    file.close();
    ASSERT_EQ(std::rename((deskPath + ".new").toLocal8Bit().constData(), deskPath.toLocal8Bit().constData()), 0);
  };
  const auto builtIn = nlohmann::json::parse(DeskFile::builtInText());
  ASSERT_NO_FATAL_FAILURE(writeDesk(builtIn));

  QProcess app;
  start(app, {"--desk", deskPath});
  const auto logFile = home.path(".local/state/io.tarnivox.Tarnivox/Tarnivox.log");
  const auto fileLog = [&] {
    QFile file(logFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  };
  const auto waitForFile = [&](const QString& text, int count) {
    const QDeadlineTimer deadline(bound);
    while (!deadline.hasExpired() && fileLog().count(text) < count && !app.waitForFinished(50)) {
    }
    return fileLog().count(text) >= count;
  };
  const QString silent = QStringLiteral("Display 3 doesn't answer DDC/CI: no reply from the monitor");
  ASSERT_TRUE(waitForFile("Tarnivox is ready", 1)) << fileLog().toStdString();
  ASSERT_TRUE(waitForFile(silent, 1)) << fileLog().toStdString();

  // The silent monitor unplugged and plugged in again: probed again.
  auto without = builtIn;
  auto& displays = without["displays"];
  displays.erase(std::remove_if(displays.begin(), displays.end(), [](const auto& d) { return d["id"] == 3; }),
                 displays.end());
  ASSERT_NO_FATAL_FAILURE(writeDesk(without));
  ASSERT_TRUE(waitForFile("DDC controllable displays", 2)) << fileLog().toStdString();
  ASSERT_NO_FATAL_FAILURE(writeDesk(builtIn));
  ASSERT_TRUE(waitForFile(silent, 2)) << fileLog().toStdString();

  app.terminate();  // SIGTERM
  ASSERT_TRUE(app.waitForFinished(bound));
  const auto terminal = QString::fromUtf8(app.readAllStandardError());
  const QRegularExpression errorLine(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3} (error|fault) \[)"));
  for (const auto& line : terminal.split('\n', Qt::SkipEmptyParts))
    EXPECT_TRUE(errorLine.match(line).hasMatch()) << "not an error: " << line.toStdString();
  EXPECT_EQ(app.exitCode(), 0) << terminal.toStdString();

  // The file tells the start from its first step, although it opens only at the end of start-up:
  // what came before is there once, first and in order.
  const auto text = fileLog();
  qsizetype at = -1;
  for (const auto& step : {"Start-up: Qt application", "Using the desk file", "Platform: simulated desk (desk file",
                           "Start-up: end of start-up", "Tarnivox is ready"}) {
    const auto found = text.indexOf(QString::fromUtf8(step));
    EXPECT_GT(found, at) << step;
    EXPECT_EQ(text.count(QString::fromUtf8(step)), 1) << step;
    at = std::max(at, found);
  }
  EXPECT_TRUE(text.section('\n', 0, 0).contains("Start-up: Qt application")) << text.toStdString();
}

}  // namespace
}  // namespace tarnivox
