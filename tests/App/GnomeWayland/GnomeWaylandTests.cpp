// The application in a GNOME Wayland session, end to end: Tarnivox and tvx as processes on a
// headless Mutter of the test's own with three virtual monitors and XWayland, every effect read back from
// Mutter with gdbus. The list shows the three monitors, the HiDPI form of a resolution sets the
// scale and the plain one puts it back, a rotation turns the logical monitor, a display goes off
// and comes back, and neither a restart nor a change another program makes gets any
// ApplyMonitorsConfig from the application (the bus is watched for them).

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <functional>
#include <memory>

#include "Support/HeadlessMutter.hpp"
#include "Support/ProgramRun.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

class GnomeWayland : public ::testing::Test {
 protected:
  // With XWayland, as a GNOME session has it: the application's X connection is there, yet the
  // displays are Mutter's.
  static void SetUpTestSuite() {
    mutter = std::make_unique<testing::HeadlessMutter>(
        testing::HeadlessMutterOptions{{{1920, 1080}, {1920, 1080}, {1280, 1024}}, /*xwayland=*/true});
  }
  static void TearDownTestSuite() { mutter.reset(); }

  void SetUp() override {
    if (!mutter->installed()) GTEST_SKIP() << mutter->whyNotRunning();
    ASSERT_TRUE(mutter->isRunning()) << mutter->whyNotRunning();
    ASSERT_TRUE(mutter->restoreStartLayout());
    environment = mutter->clientEnvironment();
    environment.remove("TARNIVOX_DESK");
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.path(".local/share"));
    environment.insert("XDG_CONFIG_HOME", home.path(".config"));
    environment.insert("XDG_STATE_HOME", home.path(".local/state"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TARNIVOX_LOG_LEVEL", "notice");
    environment.insert("TARNIVOX_SYSFS_ROOT", home.path("sys"));
    QDir().mkpath(home.path("sys"));
    QDir().mkpath(home.path(".config/io.tarnivox.Tarnivox"));
    QFile settings(home.path(".config/io.tarnivox.Tarnivox/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"commandLineEnabled": true, "experimentalEnabled": true})");
  }
  void TearDown() override { stop(); }

  void start() {
    app = std::make_unique<QProcess>();
    app->setProcessEnvironment(environment);
    app->start(QStringLiteral(TARNIVOX_APP_PATH), {});
    ASSERT_TRUE(app->waitForStarted(10'000));
    ASSERT_TRUE(waitForLog("Tarnivox is ready")) << log.toStdString();
  }
  void stop() {
    if (!app || app->state() == QProcess::NotRunning) return;
    app->terminate();
    if (!app->waitForFinished(30'000)) app->kill();
    app->waitForFinished(10'000);
    log += QString::fromUtf8(app->readAllStandardError());
  }
  bool waitForLog(const QString& text) { return testing::waitForLog(*app, log, text); }
  testing::ProgramResult tvx(const QStringList& words) const {
    return testing::runProgram(QStringLiteral(TARNIVOX_TVX_PATH), words, environment);
  }
  // `tvx list` once it lists `count` displays: their keys, in its order.
  QStringList keys(int count) const {
    QStringList found;
    const QDeadlineTimer deadline(60'000);
    while (!deadline.hasExpired()) {
      found.clear();
      for (const auto& line : tvx({"list"}).out.split('\n', Qt::SkipEmptyParts)) found << line.section('\t', 1, 1);
      if (found.size() == count) break;
      QThread::msleep(100);
    }
    return found;
  }
  // Another program (GNOME Settings, say) puts the third monitor below the first, with
  // ApplyMonitorsConfig's method 1 (temporary) or 2 (persistent).
  static bool putThirdBelowFirst(unsigned method) {
    const auto state = mutter->readBack();
    return state && mutter
                        ->applyConfig(state->serial, method,
                                      "[(0, 0, 1.0, 0, true, [('Meta-0', '1920x1080@60.000', @a{sv} {})]),"
                                      " (1920, 0, 1.0, 0, false, [('Meta-1', '1920x1080@60.000', @a{sv} {})]),"
                                      " (0, 1080, 1.0, 0, false, [('Meta-2', '1280x1024@60.000', @a{sv} {})])]")
                        .ok;
  }
  // Waits until `condition` holds, with a generous bound.
  static bool eventually(const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(60'000);
    while (!deadline.hasExpired()) {
      if (condition()) return true;
      QThread::msleep(50);
    }
    return condition();
  }
  // Waits until Mutter's state, read with gdbus, satisfies `condition`.
  static bool mutterShows(const std::function<bool(const testing::MutterStateReading&)>& condition) {
    const QDeadlineTimer deadline(30'000);
    while (!deadline.hasExpired()) {
      if (const auto state = mutter->readBack(); state && condition(*state)) return true;
      QThread::msleep(50);
    }
    return false;
  }

  static inline std::unique_ptr<testing::HeadlessMutter> mutter;
  testing::TempDir home;
  QProcessEnvironment environment;
  std::unique_ptr<QProcess> app;
  QString log;
};

TEST_F(GnomeWayland, ListsScalesRotatesAndSwitchesOffMutterMonitors) {
  start();
  EXPECT_TRUE(log.contains("Platform: Linux (GNOME Wayland, 3 monitors")) << log.toStdString();
  EXPECT_FALSE(log.contains("XWayland")) << "XWayland's outputs play no part: " << log.toStdString();
  const auto listed = keys(3);
  ASSERT_EQ(listed.size(), 3) << tvx({"list"}).out.toStdString();
  const auto& second = listed[1];

  // The HiDPI form of 1920x1080 (looks like 960x540) is scale 2; the plain one scale 1.
  auto result = tvx({"resolution", second, "960x540", "hidpi"});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_TRUE(mutterShows([](const auto& s) { return s.logicalHolding("Meta-1")->scale == 2.0; }));
  result = tvx({"resolution", second, "1920x1080"});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_TRUE(mutterShows([](const auto& s) { return s.logicalHolding("Meta-1")->scale == 1.0; }));

  result = tvx({"rotate", second, "90"});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_TRUE(mutterShows([](const auto& s) {
    return s.logicalHolding("Meta-1")->transform == 1 && s.logicalHolding("Meta-2")->x == 1920 + 1080;
  }));
  ASSERT_EQ(tvx({"rotate", second, "0"}).status, 0);
  EXPECT_TRUE(mutterShows([](const auto& s) { return s.logicalHolding("Meta-1")->transform == 0; }));

  result = tvx({"disconnect", second});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_TRUE(mutterShows([](const auto& s) { return !s.logicalHolding("Meta-1") && s.logicalMonitors.size() == 2; }));
  // The list keeps a display turned off in software, saying so.
  EXPECT_TRUE(tvx({"list"}).out.contains(second));
  result = tvx({"reconnect", second});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_TRUE(mutterShows([](const auto& s) { return s.logicalMonitors.size() == 3; }));
  EXPECT_EQ(keys(3).size(), 3);
  // Headless Mutter lists no CRTC to take gamma ramps: dimming falls back to overlays, and the
  // log says why once, however often the monitors changed since.
  stop();
  EXPECT_EQ(log.count("No gamma ramps through Mutter: it lists no outputs with CRTCs"), 1) << log.toStdString();
}

// Which of GNOME's services the session bus has (Mutter's display configuration, its screen
// casts) is one question to the bus at start, not one per service: Qt's own account of the
// messages it sends (QDBUS_DEBUG) is read back from the application's log.
TEST_F(GnomeWayland, AStartAsksTheBusOnceWhichOfGnomesServicesItHas) {
  environment.insert("QDBUS_DEBUG", "1");
  environment.insert("TARNIVOX_LOG_LEVEL", "debug");
  start();
  ASSERT_EQ(keys(3).size(), 3);
  stop();
  static const QRegularExpression sent(R"re(sending message: QDBusMessage\(type=MethodCall, service="org\.freedesktop\.DBus", [^\n]*member="(NameHasOwner|ListNames)"[^\n]*)re");
  QStringList asked;
  for (auto it = sent.globalMatch(log); it.hasNext();) {
    const auto match = it.next();
    if (match.captured(1) == "ListNames" || match.captured(0).contains("org.gnome.")) asked << match.captured(0);
  }
  ASSERT_EQ(asked.size(), 1) << asked.join('\n').toStdString() << log.right(3000).toStdString();
  EXPECT_TRUE(asked.front().contains(QStringLiteral("member=\"ListNames\""))) << asked.front().toStdString();
}

TEST_F(GnomeWayland, ARestartSendsMutterNothing) {
  // The layout as a user left it: the third monitor below the first.
  ASSERT_TRUE(putThirdBelowFirst(2));
  // Every ApplyMonitorsConfig on the bus, whoever sends it.
  QProcess monitor;
  monitor.setProcessEnvironment(environment);
  monitor.start("dbus-monitor", {"--address", mutter->busAddress(), "type='method_call',member='ApplyMonitorsConfig'"});
  ASSERT_TRUE(monitor.waitForStarted(10'000));
  ASSERT_TRUE(monitor.waitForReadyRead(10'000));  // it says when it watches
  for (int run = 0; run < 2; ++run) {
    start();
    ASSERT_EQ(keys(3).size(), 3);
    stop();
  }
  const auto after = mutter->readBack();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->logicalHolding("Meta-2")->y, 1080);
  // The test's own call, which the watch must see: then it is the only one.
  ASSERT_TRUE(mutter->restoreStartLayout());
  QString watched;
  const QDeadlineTimer deadline(30'000);
  while (!watched.contains("member=ApplyMonitorsConfig") && !deadline.hasExpired()) {
    monitor.waitForReadyRead(100);
    watched += QString::fromUtf8(monitor.readAllStandardOutput());
  }
  monitor.terminate();
  monitor.waitForFinished(10'000);
  EXPECT_EQ(watched.count("member=ApplyMonitorsConfig"), 1) << watched.toStdString();
}

TEST_F(GnomeWayland, AnOutsideChangeIsAdoptedWithoutAnswer) {
  QProcess monitor;
  monitor.setProcessEnvironment(environment);
  monitor.start("dbus-monitor", {"--address", mutter->busAddress(), "type='method_call',member='ApplyMonitorsConfig'"});
  ASSERT_TRUE(monitor.waitForStarted(10'000));
  ASSERT_TRUE(monitor.waitForReadyRead(10'000));
  start();
  ASSERT_EQ(keys(3).size(), 3);
  // The remembered configurations settle once after the start and keep this display set's.
  const auto settingsFile = home.path(".config/io.tarnivox.Tarnivox/settings.json");
  const auto settingsText = [&] {
    QFile file(settingsFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  ASSERT_TRUE(waitForLog("Restore: no profile for this display set yet; remembering it"));
  QByteArray remembered;
  ASSERT_TRUE(eventually([&] {
    remembered = settingsText();
    return remembered.contains("displayProfiles");
  })) << remembered.toStdString();
  // GNOME Settings, say, puts the third monitor below the first.
  ASSERT_TRUE(putThirdBelowFirst(1));
  // The application adopts it: the display set's remembered configuration is the new one.
  EXPECT_TRUE(eventually([&] { return settingsText() != remembered; }));
  stop();
  EXPECT_EQ(mutter->readBack()->logicalHolding("Meta-2")->y, 1080) << "the outside change stands";
  QString watched;
  while (monitor.waitForReadyRead(1000)) watched += QString::fromUtf8(monitor.readAllStandardOutput());
  watched += QString::fromUtf8(monitor.readAllStandardOutput());
  monitor.terminate();
  monitor.waitForFinished(10'000);
  EXPECT_EQ(watched.count("member=ApplyMonitorsConfig"), 1) << "only the outside change: " << watched.toStdString();
}

}  // namespace
}  // namespace tarnivox
