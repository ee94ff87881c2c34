// The application on a real Linux world: an Xorg of the test's own with the dummy driver as its
// X server (DUMMY0 and DUMMY1), a sysfs root of the test's own with DRM connectors and a
// backlight, and logind mocked on a private system bus. Everything is read back from the X server
// itself (xrandr), never from the application's model. Also which world a run chooses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegion>
#include <QRegularExpression>
#include <QThread>

#include <signal.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Composition/ChooseWorld.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/RotateDisplay/RotationModel.hpp"
#include "Linux/KWin/KWinDisplays.hpp"
#include "Entities/Common/Base64.hpp"
#include "Entities/Preset/PresetFile.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"
#include "Entities/Display/EDIDFixture.hpp"
#include "Linux/Common/OutputIdentity.hpp"
#include "Support/ConnectorReadings.hpp"
#include "Support/DRMSysfsTree.hpp"
#include "Support/RandROutputEDID.hpp"
#include "Support/DBusMock.hpp"
#include "Support/LogindMock.hpp"
#include "Support/ProgramRun.hpp"
#include "Support/TempDir.hpp"
#include "Support/X11WindowProbe.hpp"
#include "Support/XorgDummyServer.hpp"
#include "Support/HeadlessKWin.hpp"

using ::testing::HasSubstr;

namespace tarnivox {
namespace {

using Kind = WorldChoice::Kind;

// Which world the facts make, and why the simulated desk when it is that.
TEST(WorldChoice, FollowsTheNamedDeskTheCompositorTheXServerAndTheConnectors) {
  struct Case {
    const char* name;
    WorldFacts facts;
    WorldChoice choice;
  };
  const auto facts = [](std::optional<std::string> desk, std::optional<std::string> x11, std::string refused,
                        std::size_t connectors, std::optional<std::string> gnome = std::nullopt) {
    WorldFacts made{std::move(desk), std::move(x11), std::move(refused), connectors};
    made.gnomeWayland = std::move(gnome);
    return made;
  };
  const auto withKWin = [](WorldFacts given, std::string kwin) {
    given.kwin = std::move(kwin);
    return given;
  };
  const auto withScreenCopy = [](WorldFacts given) {
    given.wlrScreenCopy = true;
    return given;
  };
  const std::string gnome = "GNOME Wayland, 3 monitors";
  const std::vector<Case> cases{
      {"--desk builtin beats a reachable X server",
       facts("--desk builtin", "X11, 2 outputs", "", 2),
       {Kind::simulatedDesk, "--desk builtin"}},
      {"a desk file beats it too",
       facts("TARNIVOX_DESK=/tmp/desk.json", "X11, 1 output", "", 0),
       {Kind::simulatedDesk, "TARNIVOX_DESK=/tmp/desk.json"}},
      {"an X server with RandR", facts(std::nullopt, "X11, 2 outputs", "", 0), {Kind::x11, ""}},
      {"XWayland under another compositor is the X world too", facts(std::nullopt, "XWayland", "", 3), {Kind::x11, ""}},
      {"XWayland under GNOME: the compositor's displays",
       facts(std::nullopt, "XWayland", "", 3, gnome),
       {Kind::gnomeWayland, ""}},
      {"GNOME without XWayland", facts(std::nullopt, std::nullopt, "", 0, gnome), {Kind::gnomeWayland, ""}},
      {"a named desk beats GNOME", facts("--desk builtin", "XWayland", "", 3, gnome), {Kind::simulatedDesk, "--desk builtin"}},
      {"no X server and no connectors: a container",
       facts(std::nullopt, std::nullopt, "", 0),
       {Kind::simulatedDesk, "no X server and no DRM connectors"}},
      {"an X server without RandR 1.5 and no connectors",
       facts(std::nullopt, std::nullopt, "RandR 1.4 is older than 1.5", 0),
       {Kind::simulatedDesk, "RandR 1.4 is older than 1.5 and no DRM connectors"}},
      {"connectors without an X server", facts(std::nullopt, std::nullopt, "", 2), {Kind::drm, ""}},
      {"connectors and an X server without RandR 1.5",
       facts(std::nullopt, std::nullopt, "RandR 1.4 is older than 1.5", 2),
       {Kind::drm, ""}},
      {"KWin's output management beats its XWayland",
       withKWin(facts(std::nullopt, "XWayland", "", 2), "KDE Wayland, 2 outputs"),
       {Kind::kwin, ""}},
      {"KWin's output management without an X server or connectors",
       withKWin(facts(std::nullopt, std::nullopt, "no X server to connect to", 0), "KDE Wayland, 1 output"),
       {Kind::kwin, ""}},
      {"--desk builtin beats KWin too",
       withKWin(facts("--desk builtin", std::nullopt, "", 0), "KDE Wayland, 2 outputs"),
       {Kind::simulatedDesk, "--desk builtin"}},
      {"XWayland under a wlroots compositor: the X world, capturing through its screen copy",
       withScreenCopy(facts(std::nullopt, "XWayland", "", 2)),
       {Kind::x11, "", true}},
      {"a wlroots compositor without XWayland: the connectors, capturing through its screen copy",
       withScreenCopy(facts(std::nullopt, std::nullopt, "", 2)),
       {Kind::drm, "", true}},
      {"screen copy without any display list: the desk, without it",
       withScreenCopy(facts(std::nullopt, std::nullopt, "", 0)),
       {Kind::simulatedDesk, "no X server and no DRM connectors"}},
      {"KWin's output management beats a screen copy",
       withScreenCopy(withKWin(facts(std::nullopt, "XWayland", "", 2), "KDE Wayland, 2 outputs")),
       {Kind::kwin, ""}},
      {"GNOME's compositor beats it too",
       withScreenCopy(facts(std::nullopt, "XWayland", "", 3, gnome)),
       {Kind::gnomeWayland, ""}},
      {"a named desk beats it", withScreenCopy(facts("--desk builtin", "XWayland", "", 2)),
       {Kind::simulatedDesk, "--desk builtin"}},
  };
  for (const auto& [name, given, expected] : cases) EXPECT_EQ(decideWorld(given), expected) << name;
}

// The EDID of the built-in desk's monitor that answers DDC/CI, and the hardware key it gives.
Bytes deskMonitorEDID() {
  testing::TempDir deskFolder;
  const DeskState desk(DeskFile::builtIn(deskFolder.path().toStdString()));
  return desk.read([](const Desk& state) {
    for (const auto& display : state.displays)
      if (display.screenName == "DELL U2720Q") return display.edid;
    return Bytes{};
  });
}
constexpr const char* deskMonitorKey = "4268-16816-1112687436";

class RealWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"TARNIVOX_DESK", "WAYLAND_DISPLAY", "DISPLAY", "TARNIVOX_TEST_I2C", "TARNIVOX_TEST_I2C_WIRE"})
      environment.remove(name);
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.path(".local/share"));
    environment.insert("XDG_CONFIG_HOME", home.path(".config"));
    environment.insert("XDG_STATE_HOME", home.path(".local/state"));
    environment.insert("XDG_RUNTIME_DIR", home.path("run"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TARNIVOX_LOG_LEVEL", "notice");
    environment.insert("TARNIVOX_SYSFS_ROOT", home.path("sys"));
    QDir().mkpath(home.path("run"));
    QDir().mkpath(home.path("sys"));
    QDir().mkpath(home.path(".config/io.tarnivox.Tarnivox"));
    QFile settings(home.path(".config/io.tarnivox.Tarnivox/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"commandLineEnabled": true})");
  }

  // The machine's sysfs as the kernel lays it out: the panel's connector, an external one, and
  // the panel's firmware backlight.
  void fillSysfs() const {
    testing::DRMSysfsTree tree(home.path("sys").toStdString());
    tree.add({.name = "card0-eDP-1", .modes = "1920x1080\n", .adapter = 3});
    tree.add({.name = "card0-DP-1", .status = "disconnected", .modes = "", .adapter = 5});
    const auto backlight = std::filesystem::path(home.path("sys").toStdString()) / "class" / "backlight" / "acpi_video0";
    std::filesystem::create_directories(backlight);
    for (const auto& [file, text] : std::vector<std::pair<const char*, const char*>>{
             {"type", "firmware\n"}, {"max_brightness", "100\n"}, {"brightness", "80\n"}, {"actual_brightness", "80\n"}})
      testing::DRMSysfsTree::write(backlight / file, text);
  }

  void start(QProcess& process, const QStringList& arguments = {}) const {
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TARNIVOX_APP_PATH), arguments);
    ASSERT_TRUE(process.waitForStarted(10'000));
  }

  // Reads the process's standard error until it holds `text`.
  static bool waitForLog(QProcess& process, QString& log, const QString& text, int timeoutMs = 60'000) {
    return testing::waitForLog(process, log, text, timeoutMs);
  }

  using Result = testing::ProgramResult;
  Result tvx(const QStringList& words) const {
    return testing::runProgram(QStringLiteral(TARNIVOX_TVX_PATH), words, environment, 30'000);
  }

  // `tvx list` once the channel answers.
  Result listing() const {
    Result result;
    const QDeadlineTimer deadline(60'000);
    while (!deadline.hasExpired()) {
      result = tvx({"list"});
      if (result.status == 0) break;
      QThread::msleep(100);
    }
    return result;
  }

  // Waits until `condition` holds, with a generous bound.
  static bool eventually(const std::function<bool()>& condition, int timeoutMs = 30'000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
      if (condition()) return true;
      QThread::msleep(50);
    }
    return condition();
  }

  // DUMMY1 shows the desk's monitor by its EDID (without an I2C device: dimmed through gamma);
  // the application is to run on this X server and this logind.
  void showDeskMonitor(const testing::XorgDummyServer& xorg, const testing::LogindMock& logind) {
    const auto edid = deskMonitorEDID();
    ASSERT_GE(edid.size(), 128u);
    ASSERT_TRUE(xorg.enableOutput("DUMMY1", 1024, 768, 1024, 0));
    ASSERT_TRUE(
        testing::setEDID(xorg.display(), "DUMMY1", std::vector<std::uint8_t>(edid.begin(), edid.begin() + 128)));
    // A probe, so that the server's current state (what the application reads) holds the output.
    ASSERT_TRUE(xorg.xrandr({}));
    environment.insert("DISPLAY", QString::fromStdString(xorg.display()));
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", logind.address());
  }

  // The desk's monitor follows the room's light, as the brightness sync page stores it.
  void followTheRoomsLight() const {
    writeBrightnessSync(Json{{"synced", Json::array()},
                             {"maxNits", Json::object()},
                             {"follow", {{deskMonitorKey, 0.0}}},
                             {"ambient", {deskMonitorKey}}});
  }

  // The brightness sync record the application reads at start.
  void writeBrightnessSync(const Json& record) const {
    const auto text = record.dump();
    const Json settings{{"commandLineEnabled", true},
                        {"brightnessSync", {{"$data", base64Encode(Bytes(text.begin(), text.end()))}}}};
    ASSERT_TRUE(QDir().mkpath(home.path(".config/io.tarnivox.Tarnivox")));
    QFile file(home.path(".config/io.tarnivox.Tarnivox/settings.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString(settings.dump()));
  }

  // The panel's backlight as the i915 driver registers it: a child of the eDP connector, listed
  // in the backlight class.
  static std::filesystem::path addPanelBacklight(const testing::DRMSysfsTree& tree, const char* max,
                                                 const char* level) {
    const auto backlight = tree.folder("card0-eDP-1") / "intel_backlight";
    std::filesystem::create_directories(backlight);
    for (const auto& [file, text] : std::vector<std::pair<const char*, const char*>>{
             {"type", "raw\n"}, {"max_brightness", max}, {"brightness", level}, {"actual_brightness", level}})
      testing::DRMSysfsTree::write(backlight / file, text);
    std::filesystem::create_directory_symlink("../../card0-eDP-1", backlight / "device");
    std::filesystem::create_directories(tree.root() / "class" / "backlight");
    std::filesystem::create_directory_symlink(std::filesystem::relative(backlight, tree.root() / "class" / "backlight"),
                                              tree.root() / "class" / "backlight" / "intel_backlight");
    return backlight;
  }

  // Without an X server: a laptop whose only display is its panel on eDP, with this backlight
  // under the sysfs root `sysfs`, and the application on `logind`, ready.
  void startOnPanel(QProcess& application, QString& log, const testing::LogindMock& logind, const QString& sysfs,
                    const char* max, const char* level) {
    environment.insert("TARNIVOX_SYSFS_ROOT", sysfs);
    testing::DRMSysfsTree tree(sysfs.toStdString());
    tree.add({.name = "card0-eDP-1",
              .edid = testing::edidFixture("Digital_BOE_BOE0834_EBAE3DD6A1AA").bytes,
              .modes = "1024x768\n",
              .adapter = 3});
    addPanelBacklight(tree, max, level);
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", logind.address());
    start(application);
    ASSERT_TRUE(waitForLog(application, log, "Tarnivox is ready")) << log.toStdString();
  }

  // The name `tvx list` gives the display of this hardware key, once it lists it.
  QString nameOf(const char* key) const {
    QString name;
    eventually([&] {
      for (const auto& line : listing().out.split('\n', Qt::SkipEmptyParts))
        if (line.section('\t', 1, 1) == key) name = line.section('\t', 0, 0);
      return !name.isEmpty();
    });
    return name;
  }

  // The presets file the application reads at start.
  void writePresets(const std::vector<Preset>& presets, const std::vector<Rule>& rules) const {
    QDir().mkpath(home.path(".local/share/io.tarnivox.Tarnivox"));
    QFile file(home.path(".local/share/io.tarnivox.Tarnivox/presets.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const auto text = PresetFile::write(presets, rules);
    ASSERT_EQ(file.write(text.data(), static_cast<qint64>(text.size())), static_cast<qint64>(text.size()));
  }

  testing::TempDir home;
  QProcessEnvironment environment;
};


// The brightness xrandr reads back from an output's gamma ramps ("Brightness: 0.50"), and the
// output's current size and place.
struct OutputReading {
  std::optional<double> brightness;
  QString size;
  QString place;  // "1024,0"
  QString gamma;  // "1.0:1.0:1.0"
};
std::optional<OutputReading> readOutput(const testing::XorgDummyServer& xorg, const QString& output) {
  const auto verbose = xorg.xrandr({"--verbose"});
  if (!verbose) return std::nullopt;
  OutputReading reading;
  bool inside = false;
  for (const auto& line : verbose->split('\n')) {
    if (!line.startsWith(' ') && !line.startsWith('\t')) {
      inside = line.startsWith(output + " connected");
      if (inside) {
        const auto match = QRegularExpression(R"((\d+x\d+)\+(\d+)\+(\d+))").match(line);
        if (match.hasMatch()) {
          reading.size = match.captured(1);
          reading.place = match.captured(2) + "," + match.captured(3);
        }
      }
      continue;
    }
    if (inside && line.trimmed().startsWith("Brightness:"))
      reading.brightness = line.trimmed().mid(QString("Brightness:").size()).trimmed().toDouble();
    if (inside && line.trimmed().startsWith("Gamma:")) reading.gamma = line.trimmed().mid(6).trimmed();
  }
  return reading;
}

// On the test's X server: the displays, a mode switch, dimming through gamma, and the ramps of a
// killed run restored at the next start, before the application is ready.
TEST_F(RealWorld, DrivesTheXServersDisplaysAndRestoresTheRampsAfterACrash) {
  testing::XorgDummyServer xorg;
  if (!xorg.isRunning()) GTEST_SKIP() << xorg.whyNotRunning();
  testing::LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  ASSERT_TRUE(xorg.enableOutput("DUMMY1", 1024, 768, 1920, 0));
  ASSERT_TRUE(xorg.defineMode(1280, 720));
  ASSERT_TRUE(xorg.xrandr({"--addmode", "DUMMY1", "1280x720"}));
  fillSysfs();
  environment.insert("DISPLAY", QString::fromStdString(xorg.display()));
  environment.insert("DBUS_SYSTEM_BUS_ADDRESS", logind.address());
  const auto original = readOutput(xorg, "DUMMY1");
  ASSERT_TRUE(original && original->brightness);
  EXPECT_NEAR(*original->brightness, 1.0, 0.01);

  QProcess first;
  QString log;
  start(first);
  ASSERT_TRUE(waitForLog(first, log, "Tarnivox is ready")) << log.toStdString();
  EXPECT_THAT(log.toStdString(),
              HasSubstr("Platform: Linux (X11, 2 outputs, 2 DRM connectors, backlight acpi_video0)"));
  // The desk behind what is not real yet is made, but it is not the world.
  EXPECT_THAT(log.toStdString(), ::testing::Not(HasSubstr("Using the built-in desk")));
  const auto list = listing();
  ASSERT_EQ(list.status, 0) << log.toStdString();
  EXPECT_THAT(list.out.toStdString(), HasSubstr("DUMMY0\t"));
  EXPECT_THAT(list.out.toStdString(), HasSubstr("DUMMY1\t"));
  EXPECT_EQ(list.out.count('\n'), 2) << list.out.toStdString();

  // A mode switch reaches the server, and leaves DUMMY1 against DUMMY0's right edge (it stood
  // apart from it).
  const auto switched = tvx({"resolution", "DUMMY1", "1280x720"});
  EXPECT_EQ(switched.status, 0) << switched.err.toStdString();
  EXPECT_TRUE(eventually([&] {
    const auto reading = readOutput(xorg, "DUMMY1");
    return reading && reading->size == "1280x720" && reading->place == "1024,0";
  })) << xorg.xrandr({}).value_or("").toStdString();
  EXPECT_EQ(readOutput(xorg, "DUMMY0")->place, "0,0");

  // A display without DDC/CI is dimmed through its CRTC's gamma ramps.
  const auto dimmed = tvx({"brightness", "DUMMY1", "50"});
  EXPECT_EQ(dimmed.status, 0) << dimmed.err.toStdString();
  std::optional<double> shown;
  EXPECT_TRUE(eventually([&] {
    const auto reading = readOutput(xorg, "DUMMY1");
    shown = reading ? reading->brightness : std::nullopt;
    return shown && *shown < 0.9;
  })) << log.toStdString();
  ASSERT_TRUE(shown);
  EXPECT_NEAR(*shown, 0.5, 0.15);
  // DUMMY0 keeps its own.
  EXPECT_NEAR(readOutput(xorg, "DUMMY0")->brightness.value_or(0), 1.0, 0.01);

  // Killed: the ramps stay dimmed until the next start puts them back, before it is ready.
  ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
  ASSERT_TRUE(first.waitForFinished(30'000));
  EXPECT_LT(readOutput(xorg, "DUMMY1")->brightness.value_or(1), 0.9);
  QProcess second;
  QString secondLog;
  start(second);
  ASSERT_TRUE(waitForLog(second, secondLog, "Tarnivox is ready")) << secondLog.toStdString();
  const auto restored = secondLog.indexOf("Restored the gamma ramps of DUMMY1");
  EXPECT_GE(restored, 0) << secondLog.toStdString();
  EXPECT_LT(restored, secondLog.indexOf("Tarnivox is ready"));
  EXPECT_NEAR(readOutput(xorg, "DUMMY1")->brightness.value_or(0), 1.0, 0.01);

  // Dimmed again and quit: the quit puts the ramps back too.
  EXPECT_EQ(listing().status, 0);
  EXPECT_EQ(tvx({"brightness", "DUMMY1", "40"}).status, 0);
  EXPECT_TRUE(eventually([&] { return readOutput(xorg, "DUMMY1")->brightness.value_or(1) < 0.9; }));
  ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
  ASSERT_TRUE(second.waitForFinished(60'000));
  EXPECT_NEAR(readOutput(xorg, "DUMMY1")->brightness.value_or(0), 1.0, 0.01);

  // The log file holds both starts from their beginning: the platform line and the ramps put
  // back come before the end of start-up, although the file opens only then.
  QFile logFile(home.path(".local/state/io.tarnivox.Tarnivox/Tarnivox.log"));
  ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
  const auto fileLog = QString::fromUtf8(logFile.readAll());
  const QString platform = "Platform: Linux (X11, 2 outputs, 2 DRM connectors, backlight acpi_video0)";
  EXPECT_EQ(fileLog.count(platform), 2) << fileLog.toStdString();
  const auto secondStart = fileLog.lastIndexOf(platform);
  const auto restoredInFile = fileLog.indexOf("Restored the gamma ramps of DUMMY1", secondStart);
  EXPECT_GT(restoredInFile, secondStart) << fileLog.toStdString();
  EXPECT_LT(restoredInFile, fileLog.indexOf("Start-up: end of start-up", secondStart)) << fileLog.toStdString();
}

// DDC/CI over the connectors' I2C devices, here the test hook's (the built-in desk's monitors
// answering at the adapter of the connector with their EDID): the monitor the X server shows with
// the desk monitor's EDID is driven over DDC/CI, not through gamma; the one whose device is
// missing is listed with the reason and the fix.
TEST_F(RealWorld, MonitorsAnswerOverTheirConnectorsI2CDevicesOrSayWhyNot) {
  testing::XorgDummyServer xorg;
  if (!xorg.isRunning()) GTEST_SKIP() << xorg.whyNotRunning();
  testing::LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  // The built-in desk's monitor that answers DDC/CI, by its EDID.
  const auto dell = deskMonitorEDID();
  ASSERT_GE(dell.size(), 128u);
  const auto other = testing::edidFixture("Digital_Dell_DELA057_DCCAB94A5DEE").bytes;
  ASSERT_TRUE(xorg.enableOutput("DUMMY1", 1024, 768, 1024, 0));
  ASSERT_TRUE(xorg.enableOutput("DUMMY2", 1024, 768, 2048, 0));
  ASSERT_TRUE(testing::setEDID(xorg.display(), "DUMMY1", std::vector<std::uint8_t>(dell.begin(), dell.begin() + 128)));
  ASSERT_TRUE(testing::setEDID(xorg.display(), "DUMMY2", std::vector<std::uint8_t>(other.begin(), other.begin() + 128)));
  // A probe, so that the server's current state (what the application reads) holds both outputs.
  ASSERT_TRUE(xorg.xrandr({}));
  testing::DRMSysfsTree tree(home.path("sys").toStdString());
  tree.add({.name = "card0-DP-1", .edid = std::vector<std::uint8_t>(dell.begin(), dell.end()), .adapter = 5});
  tree.add({.name = "card0-HDMI-A-1", .edid = other, .adapter = 6});
  environment.insert("DISPLAY", QString::fromStdString(xorg.display()));
  environment.insert("DBUS_SYSTEM_BUS_ADDRESS", logind.address());
  environment.insert("TARNIVOX_TEST_I2C", "desk");

  QProcess application;
  QString log;
  start(application);
  ASSERT_TRUE(waitForLog(application, log, "Tarnivox is ready")) << log.toStdString();
  const QString reason = "Монитором нельзя управлять: нет устройства /dev/i2c-6. Загрузите модуль ядра i2c-dev";
  Result list;
  // Once the first refresh has matched the monitors.
  EXPECT_TRUE(eventually([&] {
    list = listing();
    return list.out.contains(reason);
  })) << list.out.toStdString() << xorg.xrandr({}).value_or("").toStdString();
  // The desk's DELL by its EDID's key: name, key, level, mode; the reason on one other line alone.
  const QString dellKey = deskMonitorKey;
  const auto lines = list.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << list.out.toStdString();
  QString dellName;
  int withReason = 0;
  for (const auto& line : lines) {
    const auto columns = line.split('\t');
    ASSERT_GE(columns.size(), 4) << line.toStdString();
    if (columns[1] == dellKey) dellName = columns[0];
    if (columns.size() == 5) {
      EXPECT_EQ(columns[4], reason + ": sudo modprobe i2c-dev") << line.toStdString();
      EXPECT_NE(columns[1], dellKey);
      EXPECT_NE(columns[0], "DUMMY0");
      ++withReason;
    }
  }
  EXPECT_EQ(withReason, 1) << list.out.toStdString();
  ASSERT_FALSE(dellName.isEmpty()) << list.out.toStdString();

  // The desk's monitor changes its own level; its gamma ramps stay as they are.
  const auto set = tvx({"brightness", dellName, "30"});
  EXPECT_EQ(set.status, 0) << set.err.toStdString();
  EXPECT_TRUE(eventually([&] { return listing().out.contains(dellName + "\t" + dellKey + "\t30 %"); }))
      << listing().out.toStdString();
  EXPECT_NEAR(readOutput(xorg, "DUMMY1")->brightness.value_or(0), 1.0, 0.01);
  ::kill(static_cast<pid_t>(application.processId()), SIGTERM);
  EXPECT_TRUE(application.waitForFinished(60'000));
}

// Whether the process has a library of this file name mapped ("libpulse.so": any version).
bool mapsLibrary(qint64 process, const QString& library) {
  QFile maps(QStringLiteral("/proc/%1/maps").arg(process));
  if (!maps.open(QIODevice::ReadOnly)) return false;
  for (const auto& line : QString::fromUtf8(maps.readAll()).split('\n'))
    if (line.section('/', -1).startsWith(library)) return true;
  return false;
}

// A start on an X server, with its window on the server, loads neither the sound server's library
// (nor the codecs it brings) nor DPMS's: DPMS's comes once the rules' watch of the screens' sleep
// takes its first reading, the sound server's only once a monitor answers over DDC/CI, whose
// volume the volume keys could then set.
TEST_F(RealWorld, TheSoundServersAndDPMSLibrariesAreLoadedOnlyWhenAFeatureNeedsThem) {
  testing::XorgDummyServer xorg;
  if (!xorg.isRunning()) GTEST_SKIP() << xorg.whyNotRunning();
  testing::LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  showDeskMonitor(xorg, logind);
  environment.insert("QT_QPA_PLATFORM", "xcb");
  const QStringList sound = {"libpulse.so", "libpulsecommon", "libsndfile.so"};
  const QString dpms = "libxcb-dpms.so";
  struct Case {
    const char* what;
    bool monitorAnswers;  // the desk's monitor answers at DP-1's adapter
  };
  for (const auto& run : {Case{"no monitor answers over DDC/CI", false}, Case{"a monitor answers", true}}) {
    SCOPED_TRACE(run.what);
    std::filesystem::remove_all(home.path("sys").toStdString());
    if (run.monitorAnswers) {
      const auto edid = deskMonitorEDID();
      testing::DRMSysfsTree tree(home.path("sys").toStdString());
      tree.add({.name = "card0-DP-1", .edid = std::vector<std::uint8_t>(edid.begin(), edid.end()), .adapter = 5});
      environment.insert("TARNIVOX_TEST_I2C", "desk");
    } else {
      QDir().mkpath(home.path("sys"));
      environment.remove("TARNIVOX_TEST_I2C");
    }
    QProcess application;
    QString log;
    start(application);
    const auto pid = application.processId();
    ASSERT_TRUE(waitForLog(application, log, "Tarnivox is ready")) << log.toStdString();
    ASSERT_EQ(listing().status, 0);
    if (!run.monitorAnswers) {
      for (const auto& library : sound) EXPECT_FALSE(mapsLibrary(pid, library)) << library.toStdString();
      // DPMS is first read one reading's interval after the start, so it is loaded after the
      // start is over: the log says when, whatever the machine's speed.
      EXPECT_TRUE(eventually([&] { return mapsLibrary(pid, dpms); }));
      ASSERT_TRUE(waitForLog(application, log, "Loaded libxcb-dpms")) << log.toStdString();
      EXPECT_LT(log.indexOf("Tarnivox is ready"), log.indexOf("Loaded libxcb-dpms")) << log.toStdString();
      for (const auto& library : sound) EXPECT_FALSE(mapsLibrary(pid, library)) << library.toStdString();
    } else {
      EXPECT_TRUE(eventually([&] { return mapsLibrary(pid, "libpulse.so"); }));
    }
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    EXPECT_TRUE(application.waitForFinished(60'000));
  }
}

// A rule for waking applies its preset when logind reports the machine awake again: the preset
// dims the monitor (here through its gamma ramps, it has no I2C device).
TEST_F(RealWorld, ARuleForWakingAppliesItsPresetWhenLogindReportsTheWake) {
  testing::XorgDummyServer xorg;
  if (!xorg.isRunning()) GTEST_SKIP() << xorg.whyNotRunning();
  testing::LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  ASSERT_NO_FATAL_FAILURE(showDeskMonitor(xorg, logind));
  DisplaySettings dim;
  dim.brightness = 0.3f;
  const Preset night{Uuid::random(), "Ночь", {{deskMonitorKey, dim}}};
  writePresets({night}, {Rule(Uuid::random(), true, RuleTrigger::screensSleep(false), night.id)});

  QProcess application;
  QString log;
  start(application);
  ASSERT_TRUE(waitForLog(application, log, "Tarnivox is ready")) << log.toStdString();
  Result list;
  QString name;
  EXPECT_TRUE(eventually([&] {
    list = listing();
    for (const auto& line : list.out.split('\n', Qt::SkipEmptyParts))
      if (line.section('\t', 1, 1) == deskMonitorKey) name = line.section('\t', 0, 0);
    return !name.isEmpty();
  })) << list.out.toStdString();
  ASSERT_FALSE(name.isEmpty());
  // Nothing applied it before the wake.
  EXPECT_FALSE(list.out.contains(name + "\t" + deskMonitorKey + "\t30 %")) << list.out.toStdString();
  EXPECT_FALSE(log.contains("Applying preset Ночь")) << log.toStdString();

  logind.emitManagerSignal("PrepareForSleep", "b", {true});
  logind.emitManagerSignal("PrepareForSleep", "b", {false});
  EXPECT_TRUE(waitForLog(application, log, "Applying preset Ночь")) << log.toStdString();
  EXPECT_TRUE(eventually([&] { return listing().out.contains(name + "\t" + deskMonitorKey + "\t30 %"); }))
      << listing().out.toStdString();
  EXPECT_TRUE(eventually([&] { return readOutput(xorg, "DUMMY1")->brightness.value_or(1) < 0.9; }))
      << log.toStdString();
  ::kill(static_cast<pid_t>(application.processId()), SIGTERM);
  EXPECT_TRUE(application.waitForFinished(60'000));
}

// Another program switching DUMMY1's mode 200 times (no rules) leaves the application free:
// `tvx list` answers at its first try once the storm is over (tvx waits 20 s for an answer),
// and lists the mode the storm ended on soon after.
TEST_F(RealWorld, AStormOfModeSwitchesFromAnotherProgramLeavesTheListAnswering) {
  testing::XorgDummyServer xorg;
  if (!xorg.isRunning()) GTEST_SKIP() << xorg.whyNotRunning();
  testing::LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  ASSERT_TRUE(xorg.enableOutput("DUMMY1", 1024, 768, 1024, 0));
  ASSERT_TRUE(xorg.defineMode(800, 600));
  ASSERT_TRUE(xorg.xrandr({"--addmode", "DUMMY1", "800x600"}));
  environment.insert("DISPLAY", QString::fromStdString(xorg.display()));
  environment.insert("DBUS_SYSTEM_BUS_ADDRESS", logind.address());

  QProcess application;
  QString log;
  start(application);
  ASSERT_TRUE(waitForLog(application, log, "Tarnivox is ready")) << log.toStdString();
  ASSERT_EQ(listing().status, 0) << log.toStdString();

  for (int i = 0; i < 200; ++i)
    ASSERT_TRUE(xorg.xrandr({"--output", "DUMMY1", "--mode", i % 2 == 0 ? "800x600" : "1024x768"})) << i;
  const auto first = tvx({"list"});
  EXPECT_EQ(first.status, 0) << first.err.toStdString();
  EXPECT_TRUE(first.out.contains("DUMMY1\t")) << first.out.toStdString();
  EXPECT_TRUE(eventually([&] {
    const auto list = tvx({"list"});
    for (const auto& line : list.out.split('\n', Qt::SkipEmptyParts))
      if (line.startsWith("DUMMY1\t")) return line.section('\t', 3, 3).startsWith("1024×768");
    return false;
  })) << tvx({"list"}).out.toStdString();
  EXPECT_EQ(readOutput(xorg, "DUMMY1")->size, "1024x768");
  ::kill(static_cast<pid_t>(application.processId()), SIGTERM);
  EXPECT_TRUE(application.waitForFinished(60'000));
}

// Extra brightness on an output that gamma dims (the desk's monitor on DUMMY1, synced with
// DUMMY0): at full brightness its ramps have no room above their top, so a preset's extra
// brightness is skipped and the ramps stay the system's; at half brightness the lift reaches them
// below their dimmed top; brought back to full, by another display's change through sync or by
// its own, the lift ends.
TEST_F(RealWorld, ExtraBrightnessLiftsOnlyAnOutputThatGammaDims) {
  testing::XorgDummyServer xorg;
  if (!xorg.isRunning()) GTEST_SKIP() << xorg.whyNotRunning();
  testing::LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  ASSERT_NO_FATAL_FAILURE(showDeskMonitor(xorg, logind));
  const auto plainKey = hardwareKeyOf(outputIdentityOf("DUMMY0", {}));
  const Json sync{{"synced", Json::array({plainKey, deskMonitorKey})},
                  {"maxNits", {{plainKey, 300.0}, {deskMonitorKey, 300.0}}}};
  ASSERT_NO_FATAL_FAILURE(writeBrightnessSync(sync));
  DisplaySettings full;
  full.brightness = 1.0f;
  full.xdrBoost = 1.5f;
  DisplaySettings half = full;
  half.brightness = 0.5f;
  writePresets({Preset{Uuid::random(), "Ярко", {{deskMonitorKey, full}}},
                Preset{Uuid::random(), "Тускло", {{deskMonitorKey, half}}}},
               {});
  const auto untouched = readOutput(xorg, "DUMMY1");
  ASSERT_TRUE(untouched && untouched->brightness);
  ASSERT_EQ(untouched->gamma.toStdString(), "1.0:1.0:1.0");
  const auto shows = [&](bool lift) {
    return eventually([&] {
      const auto reading = readOutput(xorg, "DUMMY1");
      if (!reading || !reading->brightness) return false;
      return lift ? *reading->brightness < 0.9 && reading->gamma != untouched->gamma
                  : *reading->brightness > 0.99 && reading->gamma == untouched->gamma;
    });
  };

  QProcess application;
  QString log;
  start(application);
  ASSERT_TRUE(waitForLog(application, log, "Tarnivox is ready")) << log.toStdString();
  const auto name = nameOf(deskMonitorKey);
  ASSERT_FALSE(name.isEmpty());

  // At full brightness: skipped, said so, and the ramps are as they were.
  tvx({"preset", "Ярко"});
  EXPECT_TRUE(waitForLog(application, log, "XDR boost skipped")) << log.toStdString();
  const auto atTop = readOutput(xorg, "DUMMY1");
  ASSERT_TRUE(atTop && atTop->brightness);
  EXPECT_EQ(atTop->gamma.toStdString(), untouched->gamma.toStdString());
  EXPECT_NEAR(*atTop->brightness, 1.0, 0.01);

  const std::vector<std::pair<const char*, QString>> toFull{{"through sync", "DUMMY0"}, {"by its own change", name}};
  for (const auto& [how, display] : toFull) {
    SCOPED_TRACE(how);
    tvx({"preset", "Тускло"});
    EXPECT_TRUE(shows(true)) << log.toStdString();
    EXPECT_EQ(tvx({"brightness", display, "100"}).status, 0);
    EXPECT_TRUE(shows(false)) << readOutput(xorg, "DUMMY1").value_or(OutputReading{}).gamma.toStdString()
                              << log.toStdString();
  }
  ::kill(static_cast<pid_t>(application.processId()), SIGTERM);
  EXPECT_TRUE(application.waitForFinished(60'000));
}

// The application on Qt's xcb platform of the test's X server, so that its windows are the
// server's: DUMMY1 (1280 × 720) right of DUMMY0 (1024 × 768), no window manager or desktop
// panels. Its windows are read back from the server itself.
class RealWorldWindows : public RealWorld {
 protected:
  void SetUp() override {
    RealWorld::SetUp();
    if (!xorg.isRunning()) GTEST_SKIP() << xorg.whyNotRunning();
    if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
    ASSERT_TRUE(xorg.enableOutput("DUMMY1", 1280, 720, 1024, 0));
    ASSERT_TRUE(xorg.xrandr({}));
    const auto first = readOutput(xorg, "DUMMY0");
    ASSERT_TRUE(first && first->size == "1024x768") << xorg.xrandr({}).value_or("").toStdString();
    environment.insert("DISPLAY", QString::fromStdString(xorg.display()));
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", logind.address());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    probe.emplace(xorg.display());
    ASSERT_TRUE(probe->isConnected());
  }
  void TearDown() override {
    if (application.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(application.processId()), SIGTERM);
    EXPECT_TRUE(application.waitForFinished(60'000));
  }
  // Starts the application and waits until its channel answers.
  void startReady() {
    start(application);
    ASSERT_TRUE(waitForLog(application, log, "Tarnivox is ready")) << log.toStdString();
    ASSERT_EQ(listing().status, 0) << log.toStdString();
  }
  // The mapped top-level window of that name, if any.
  std::optional<testing::X11WindowProbe::Window> shown(const std::string& name) const {
    for (auto& window : probe->named(name))
      if (window.mapped && window.frame.width() > 1) return window;
    return std::nullopt;
  }

  const QRect second{1024, 0, 1280, 720};
  testing::XorgDummyServer xorg;
  testing::LogindMock logind;
  std::optional<testing::X11WindowProbe> probe;
  QProcess application;
  QString log;
};

// A brightness command for DUMMY1 shows the HUD at the top centre of DUMMY1, a click at its
// centre reaches the window of another program below it, and it is unmapped after its time.
TEST_F(RealWorldWindows, TheHUDForTheSecondOutputStandsOnItLetsClicksThroughAndGoesAfterItsTime) {
  // Another program's window filling DUMMY1.
  testing::PlainWindow below(xorg.display(), second);
  ASSERT_NO_FATAL_FAILURE(startReady());

  // Hanging from the top of DUMMY1 (no desktop panel here), centred on it.
  const QRect expected(second.center().x() + 1 - 320, 0, 640, 90);
  // Each command changes the level, so each shows the HUD; the click counts only when the HUD
  // still stands after it.
  int level = 40;
  std::optional<testing::X11WindowProbe::Window> hud;
  bool clickedThrough = false;
  EXPECT_TRUE(eventually(
      [&] {
        hud = shown("Tarnivox HUD");
        if (!hud) {
          level = level == 40 ? 41 : 40;
          EXPECT_EQ(tvx({"brightness", "DUMMY1", QString::number(level)}).status, 0);
          return false;
        }
        if (hud->frame != expected) return false;
        const auto before = below.presses().size();
        if (!testing::X11WindowProbe::click(xorg.display(), hud->frame.center())) return false;
        const bool reached = eventually([&] { return below.presses().size() > before; }, 10'000);
        const auto after = shown("Tarnivox HUD");
        if (!after || after->id != hud->id) return false;
        clickedThrough = reached;
        return true;
      },
      120'000))
      << log.toStdString();
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->frame, expected) << hud->frame.x() << "," << hud->frame.y();
  EXPECT_TRUE(second.contains(hud->frame));
  EXPECT_TRUE(hud->overrideRedirect) << "a notification the window manager leaves alone";
  const auto input = probe->shape(hud->id, XCB_SHAPE_SK_INPUT);
  ASSERT_TRUE(input);
  EXPECT_TRUE(input->empty());
  EXPECT_TRUE(clickedThrough) << "the click at the HUD's centre stayed in the HUD";
  if (!below.presses().empty()) {
    EXPECT_EQ(below.presses().back(), hud->frame.center());
  }
  // Unmapped after its time.
  EXPECT_TRUE(eventually([&] { return !probe->read(hud->id) || !probe->read(hud->id)->mapped; }, 60'000));
}

// Without the menu-bar icon «Пульт» opens as the floating panel at the top right of the output
// under the pointer, 10 pixels inside it: here DUMMY1.
TEST_F(RealWorldWindows, TheFloatingPanelOpensAtTheTopRightOfTheOutputUnderThePointer) {
  QFile settings(home.path(".config/io.tarnivox.Tarnivox/settings.json"));
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
  settings.write(R"({"commandLineEnabled": true, "showsMenuBarIcon": false})");
  settings.close();
  QProcess pointer;
  pointer.setProcessEnvironment(environment);
  pointer.start("xdotool", {"mousemove", "--sync", "1600", "400"});
  ASSERT_TRUE(pointer.waitForFinished(30'000) && pointer.exitCode() == 0);
  ASSERT_NO_FATAL_FAILURE(startReady());

  const auto opened = tvx({"open", "pult"});
  ASSERT_EQ(opened.status, 0) << opened.err.toStdString();
  std::optional<testing::X11WindowProbe::Window> panel;
  EXPECT_TRUE(eventually([&] {
    panel = shown("Пульт");
    return panel && panel->frame.right() + 1 == second.right() + 1 - 10 && panel->frame.top() == 10;
  })) << log.toStdString() << (panel ? panel->frame.x() : -1) << "," << (panel ? panel->frame.y() : -1);
  ASSERT_TRUE(panel);
  // No compositor blends its clear corners: the window is shaped to the rounded card instead.
  const auto bounding = probe->shape(panel->id, XCB_SHAPE_SK_BOUNDING);
  ASSERT_TRUE(bounding);
  QRegion card;
  for (const auto& rect : *bounding) card += rect;
  EXPECT_FALSE(card.contains(QPoint(0, 0))) << "a black corner";
  EXPECT_FALSE(card.contains(QPoint(panel->frame.width() - 1, panel->frame.height() - 1)));
  EXPECT_TRUE(card.contains(QRect(QPoint(0, 0), panel->frame.size()).center()));
}

// A blackout of DUMMY1, with the pointer on it, covers exactly DUMMY1 with a window the window
// manager leaves alone, which takes the keyboard: a key pressed then ends the blackout.
TEST_F(RealWorldWindows, ABlackoutCoversItsOutputAndAKeyEndsIt) {
  QProcess pointer;
  pointer.setProcessEnvironment(environment);
  pointer.start("xdotool", {"mousemove", "--sync", "1600", "400"});
  ASSERT_TRUE(pointer.waitForFinished(30'000) && pointer.exitCode() == 0);
  ASSERT_NO_FATAL_FAILURE(startReady());
  const auto covering = [&]() -> std::optional<testing::X11WindowProbe::Window> {
    for (auto& window : probe->topLevels())
      if (window.mapped && window.frame == second) return window;
    return std::nullopt;
  };
  ASSERT_FALSE(covering());

  const auto covered = tvx({"blackout", "DUMMY1", "on"});
  ASSERT_EQ(covered.status, 0) << covered.err.toStdString();
  std::optional<testing::X11WindowProbe::Window> cover;
  EXPECT_TRUE(eventually([&] { return (cover = covering()).has_value(); })) << log.toStdString();
  ASSERT_TRUE(cover);
  EXPECT_TRUE(cover->overrideRedirect);
  for (const auto& window : probe->topLevels()) {
    EXPECT_FALSE(window.mapped && window.frame == QRect(0, 0, 1024, 768)) << "DUMMY0 stays uncovered";
  }

  // The key reaches the blackout window, which ends it.
  EXPECT_TRUE(eventually([&] {
    QProcess key;
    key.setProcessEnvironment(environment);
    key.start("xdotool", {"key", "space"});
    key.waitForFinished(30'000);
    return eventually([&] { return !covering(); }, 2'000);
  })) << log.toStdString();
}

// The brightness level `tvx list` shows for the display with `key`, once listed.
std::optional<int> listedLevel(const QString& listing, const QString& key) {
  for (const auto& line : listing.split('\n', Qt::SkipEmptyParts)) {
    const auto columns = line.split('\t');
    if (columns.size() >= 3 && columns[1] == key && columns[2].endsWith(" %")) {
      bool number = false;
      const int level = columns[2].chopped(2).toInt(&number);
      if (number) return level;
    }
  }
  return std::nullopt;
}

// A brightness step without a display ("tvx brightness down", as a key press does) acts on the
// output under the real pointer, and only on it.
TEST_F(RealWorldWindows, AStepWithoutADisplayActsOnTheOutputUnderThePointer) {
  ASSERT_NO_FATAL_FAILURE(startReady());
  const auto levelOf = [&](const QString& name) -> std::optional<int> {
    for (const auto& line : listing().out.split('\n', Qt::SkipEmptyParts))
      if (line.section('\t', 0, 0) == name) return listedLevel(line, line.section('\t', 1, 1));
    return std::nullopt;
  };
  ASSERT_TRUE(eventually([&] { return levelOf("DUMMY0") && levelOf("DUMMY1"); })) << listing().out.toStdString();
  struct Case {
    const char* pointer[2];
    QString stepped;
    QString left;
  };
  for (const Case& step : {Case{{"1600", "400"}, "DUMMY1", "DUMMY0"}, Case{{"500", "300"}, "DUMMY0", "DUMMY1"}}) {
    SCOPED_TRACE(step.stepped.toStdString());
    QProcess pointer;
    pointer.setProcessEnvironment(environment);
    pointer.start("xdotool", {"mousemove", "--sync", step.pointer[0], step.pointer[1]});
    ASSERT_TRUE(pointer.waitForFinished(30'000) && pointer.exitCode() == 0);
    const auto before = levelOf(step.stepped);
    const auto other = levelOf(step.left);
    ASSERT_TRUE(before && other);
    const auto stepped = tvx({"brightness", "down"});
    ASSERT_EQ(stepped.status, 0) << stepped.err.toStdString();
    EXPECT_TRUE(eventually([&] { return levelOf(step.stepped).value_or(*before) < *before; }))
        << listing().out.toStdString() << log.toStdString();
    EXPECT_EQ(levelOf(step.left), other) << listing().out.toStdString();
  }
}

// A monitor set to follow the room's light (as the brightness sync page stores it) follows
// iio-sensor-proxy's light level: brighter when the room goes from 50 to 500 lux. Also when the
// proxy only starts once the displays have been read, with no display change after it: the
// sensor is followed as soon as it arrives.
TEST_F(RealWorld, AMonitorFollowingTheRoomsLightBrightensWhenTheSensorReadsMoreLux) {
  testing::XorgDummyServer xorg;
  if (!xorg.isRunning()) GTEST_SKIP() << xorg.whyNotRunning();
  testing::LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  ASSERT_NO_FATAL_FAILURE(showDeskMonitor(xorg, logind));
  ASSERT_NO_FATAL_FAILURE(followTheRoomsLight());
  const auto sensorProxy = [&] {
    return std::make_unique<testing::DBusMock>(logind.address(), "iio-sensors-proxy", "net.hadess.SensorProxy", true,
                                               R"({"has_ambient_light": true, "light_level": 50.0})");
  };
  for (const bool arrivesLater : {false, true}) {
    SCOPED_TRACE(arrivesLater ? "the proxy starts after the displays were read" : "the proxy runs from the start");
    std::unique_ptr<testing::DBusMock> sensors;
    if (!arrivesLater) {
      sensors = sensorProxy();
      if (!sensors->isRunning()) GTEST_SKIP() << sensors->whyNotRunning();
    }
    // At debug level the start-up trace says when the first reading of the displays has ended.
    if (arrivesLater) environment.insert("TARNIVOX_LOG_LEVEL", "debug");
    QProcess application;
    QString log;
    start(application);
    ASSERT_TRUE(waitForLog(application, log, "Tarnivox is ready")) << log.toStdString();
    if (arrivesLater) {
      ASSERT_TRUE(waitForLog(application, log, "Start-up: the displays were first read at")) << log.toStdString();
      sensors = sensorProxy();
      ASSERT_TRUE(sensors->isRunning()) << sensors->whyNotRunning();
    }
    // At 50 lux the level settles below the top.
    std::optional<int> dim;
    Result list;
    EXPECT_TRUE(eventually(
        [&] {
          list = listing();
          dim = listedLevel(list.out, deskMonitorKey);
          return dim && *dim < 100;
        },
        60'000))
        << list.out.toStdString() << log.toStdString();
    ASSERT_TRUE(dim);

    const auto set = sensors->mock("/net/hadess/SensorProxy", "SetInternalProperty",
                                   {QStringLiteral("net.hadess.SensorProxy"), QStringLiteral("LightLevel"),
                                    QVariant::fromValue(QDBusVariant(500.0))});
    ASSERT_NE(set.type(), QDBusMessage::ErrorMessage) << set.errorMessage().toStdString();
    std::optional<int> bright;
    EXPECT_TRUE(eventually(
        [&] {
          list = listing();
          bright = listedLevel(list.out, deskMonitorKey);
          return bright && *bright > *dim;
        },
        60'000))
        << list.out.toStdString() << log.toStdString();
    ::kill(static_cast<pid_t>(application.processId()), SIGTERM);
    EXPECT_TRUE(application.waitForFinished(60'000));
  }
}

// Without an X server, the DRM connectors are the display list: the laptop's panel on eDP with its
// backlight, the desk's DELL on DP-1 answering DDC/CI at its adapter, and another monitor on DP-2
// whose I2C device is missing. The panel's level goes to logind as the backlight's raw value.
TEST_F(RealWorld, WithoutAnXServerTheConnectorsAreTheDisplays) {
  testing::LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  const auto dell = deskMonitorEDID();
  ASSERT_GE(dell.size(), 128u);
  testing::DRMSysfsTree tree(home.path("sys").toStdString());
  tree.add({.name = "card0-eDP-1",
            .edid = testing::edidFixture("Digital_BOE_BOE0834_EBAE3DD6A1AA").bytes,
            .modes = "1024x768\n",
            .adapter = 3});
  tree.add({.name = "card0-DP-1", .edid = std::vector<std::uint8_t>(dell.begin(), dell.end()), .adapter = 5});
  tree.add({.name = "card0-DP-2", .edid = testing::edidFixture("Digital_HP_HPN3485_9016C35828FB").bytes, .adapter = 6});
  const auto backlight = addPanelBacklight(tree, "19393\n", "9696\n");
  environment.insert("DBUS_SYSTEM_BUS_ADDRESS", logind.address());
  environment.insert("TARNIVOX_TEST_I2C", "desk");
  const QString wire = home.path("i2c-wire");
  environment.insert("TARNIVOX_TEST_I2C_WIRE", wire);

  QProcess application;
  QString log;
  start(application);
  ASSERT_TRUE(waitForLog(application, log, "Tarnivox is ready")) << log.toStdString();
  EXPECT_THAT(log.toStdString(), HasSubstr("Platform: Linux (DRM, 3 DRM connectors, backlight intel_backlight)"));

  const QString reason = "Монитором нельзя управлять: нет устройства /dev/i2c-6. Загрузите модуль ядра i2c-dev";
  Result list;
  // Once the first refresh has matched the monitors.
  EXPECT_TRUE(eventually([&] {
    list = listing();
    return list.out.contains(reason);
  })) << list.out.toStdString() << log.toStdString();
  // Each display by its EDID's name (the panel's has none); the reason on DP-2's line alone.
  const QString panel = "Встроенный экран";
  std::map<QString, QStringList> shown;
  for (const auto& line : list.out.split('\n', Qt::SkipEmptyParts)) shown[line.section('\t', 0, 0)] = line.split('\t');
  ASSERT_EQ(shown.size(), 3u) << list.out.toStdString();
  ASSERT_TRUE(shown.contains("DELL U2720Q")) << list.out.toStdString();
  ASSERT_TRUE(shown.contains("HP Z24n G2")) << list.out.toStdString();
  ASSERT_TRUE(shown.contains(panel)) << list.out.toStdString();
  EXPECT_EQ(shown["DELL U2720Q"].size(), 4) << list.out.toStdString();
  EXPECT_EQ(shown[panel].size(), 4) << list.out.toStdString();
  ASSERT_EQ(shown["HP Z24n G2"].size(), 5) << list.out.toStdString();
  EXPECT_EQ(shown["HP Z24n G2"][4].toStdString(), (reason + ": sudo modprobe i2c-dev").toStdString());
  // The panel's mode is the connector's, at the rate of the EDID's timing; its level is the
  // backlight's 9696 of 19393 through the panel's curve.
  EXPECT_EQ(shown[panel][3].toStdString(), "1024×768 60 Гц") << list.out.toStdString();
  EXPECT_EQ(shown[panel][2].toStdString(), "70 %") << list.out.toStdString();

  // The DELL's own level, read over DDC/CI (the desk's monitor holds 60 of 100), then changed there.
  const QString dellKey = shown["DELL U2720Q"][1];
  EXPECT_TRUE(eventually([&] { return listing().out.contains("DELL U2720Q\t" + dellKey + "\t60 %"); }))
      << listing().out.toStdString();
  const auto set = tvx({"brightness", "DELL U2720Q", "40"});
  EXPECT_EQ(set.status, 0) << set.err.toStdString();
  EXPECT_TRUE(eventually([&] { return listing().out.contains("DELL U2720Q\t" + dellKey + "\t40 %"); }))
      << listing().out.toStdString();
  // The set-VCP frame went out on DP-1's adapter as the standard puts it on the wire: at 0x37,
  // source 51, length 84, set 03, brightness 10, value 00 28, checksum 6e^51^84^03^10^00^28 = 80.
  const auto written = [&] {
    QFile file(wire);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  };
  EXPECT_TRUE(eventually([&] { return written().contains("/dev/i2c-5 37 51 84 03 10 00 28 80\n"); }))
      << written().toStdString();
  // Nothing was ever written to the HP's refused adapter or the panel's.
  EXPECT_FALSE(written().contains("/dev/i2c-6 ")) << written().toStdString();
  EXPECT_FALSE(written().contains("/dev/i2c-3 ")) << written().toStdString();

  // The panel: 30 % is 0.01 + 0.99 × 0.3² = 9.91 % of the backlight's light, 1922 of 19393.
  const auto dimmed = tvx({"brightness", panel, "30"});
  EXPECT_EQ(dimmed.status, 0) << dimmed.err.toStdString();
  std::vector<QVariantList> calls;
  EXPECT_TRUE(eventually([&] {
    calls = logind.setBrightnessCalls();
    return !calls.empty() && calls.back().value(2).toUInt() == 1922u;
  })) << log.toStdString();
  for (const auto& call : calls) {
    ASSERT_EQ(call.size(), 3);
    EXPECT_EQ(call[0].toString(), "backlight");
    EXPECT_EQ(call[1].toString(), "intel_backlight");
  }
  // The kernel takes the value logind writes; the panel reads it back as the level set.
  testing::DRMSysfsTree::write(backlight / "brightness", "1922\n");
  testing::DRMSysfsTree::write(backlight / "actual_brightness", "1922\n");
  EXPECT_TRUE(eventually([&] { return listing().out.contains(panel + "\t" + shown[panel][1] + "\t30 %"); }))
      << listing().out.toStdString();
  // The quit ends the display list's observation too, and the run ends cleanly.
  ::kill(static_cast<pid_t>(application.processId()), SIGTERM);
  ASSERT_TRUE(application.waitForFinished(60'000));
  log += QString::fromUtf8(application.readAllStandardError());
  EXPECT_EQ(application.exitCode(), 0) << log.toStdString();
}

// A docking station's worth of connectors and more, without an X server: the application comes
// up and answers `tvx list` with every display, and a listing reads none of the connectors' files
// again (the kernel counts the openings).
TEST_F(RealWorld, AHundredAndTwentyEightConnectorsAreListedWithoutReadingThemAgain) {
  testing::LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  fillSysfs();
  testing::DRMSysfsTree tree(home.path("sys").toStdString());
  tree.setStatus("card0-DP-1", "connected");
  testing::DRMSysfsTree::write(tree.folder("card0-DP-1") / "modes", "1920x1080\n");
  constexpr int connectors = 128;
  for (int i = 2; i < connectors; ++i) tree.add({.name = "card0-DP-" + std::to_string(i), .adapter = 4 + i});
  environment.insert("DBUS_SYSTEM_BUS_ADDRESS", logind.address());
  testing::ConnectorReadings readings(tree.folder("card0-DP-64"));
  ASSERT_TRUE(readings.isWatching());

  QProcess application;
  QString log;
  start(application);
  ASSERT_TRUE(waitForLog(application, log, "Tarnivox is ready", 120'000)) << log.toStdString();
  Result list;
  EXPECT_TRUE(eventually([&] {
    list = listing();
    return list.out.count('\n') == connectors;
  }, 120'000)) << list.out.toStdString();
  EXPECT_TRUE(list.out.contains("Встроенный экран\t")) << list.out.toStdString();
  EXPECT_TRUE(list.out.contains("DP-127\t")) << list.out.toStdString();

  readings.reset();
  list = tvx({"list"});
  EXPECT_EQ(list.status, 0) << list.err.toStdString();
  EXPECT_EQ(list.out.count('\n'), connectors) << list.out.toStdString();
  EXPECT_EQ(readings.count(), 0);

  ::kill(static_cast<pid_t>(application.processId()), SIGTERM);
  ASSERT_TRUE(application.waitForFinished(60'000));
}

// The panel's brightness is not set where logind refuses it, or where the backlight has no range:
// the command says so, and the list keeps the panel's real level.
TEST_F(RealWorld, APanelLevelThatCouldNotBeSetIsNeitherAnsweredNorShownAsSet) {
  struct Case {
    const char* what;
    const char* max;
    const char* level;
    bool refuse;
    QString shown;  // the level column, before and after the command
  };
  const std::vector<Case> cases = {
      {"logind refuses: not the active session", "19393\n", "9696\n", true, "70 %"},
      // Routed to gamma dimming, which no screen shows without an X server: no dimming at all.
      {"a backlight whose largest value is 0", "0\n", "0\n", false, "100 %"},
  };
  const QString panel = "Встроенный экран";
  for (const auto& c : cases) {
    testing::LogindMock logind;
    if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
    if (c.refuse) logind.refuseSetBrightness("org.freedesktop.login1.NotInControl", "Not the active session");
    testing::TempDir sys;
    QProcess application;
    QString log;
    startOnPanel(application, log, logind, sys.path(), c.max, c.level);
    const auto levelShown = [&] {
      for (const auto& line : listing().out.split('\n', Qt::SkipEmptyParts)) {
        if (line.section('\t', 0, 0) == panel) return line.section('\t', 2, 2);
      }
      return QString("(not listed)");
    };
    EXPECT_EQ(levelShown().toStdString(), c.shown.toStdString()) << c.what;
    const auto set = tvx({"brightness", panel, "50"});
    EXPECT_EQ(set.status, 1) << c.what;
    EXPECT_EQ(set.err.toStdString(), ("tvx: У экрана «" + panel + "» нет управления яркостью\n").toStdString())
        << c.what;
    EXPECT_EQ(levelShown().toStdString(), c.shown.toStdString()) << c.what << "\n" << log.toStdString();
    ::kill(static_cast<pid_t>(application.processId()), SIGTERM);
    ASSERT_TRUE(application.waitForFinished(60'000));
  }
}

// A logind that takes a minute over SetBrightness costs each brightness command its own bounded
// wait: the listing asked meanwhile answers at once, long before any of those calls could end.
TEST_F(RealWorld, ALogindThatDoesNotAnswerHoldsNoOtherCommand) {
  testing::LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  logind.addMethod(logind.sessionPath(), testing::LogindMock::sessionInterface, "SetBrightness", "ssu", "",
                   "import time; time.sleep(60)");
  QProcess application;
  QString log;
  startOnPanel(application, log, logind, home.path("sys"), "19393\n", "9696\n");
  ASSERT_EQ(listing().status, 0);
  const QString panel = "Встроенный экран";
  std::vector<std::unique_ptr<QProcess>> commands;
  for (const char* level : {"50", "40", "30"}) {
    commands.push_back(std::make_unique<QProcess>());
    commands.back()->setProcessEnvironment(environment);
    commands.back()->start(QStringLiteral(TARNIVOX_TVX_PATH), {"brightness", panel, level});
  }
  // The application has taken the first of them (the others are on their way or queued).
  ASSERT_TRUE(waitForLog(application, log, "Run brightness " + panel)) << log.toStdString();
  // Far less than a minute, and less than the three calls' own bounds together.
  QDeadlineTimer bound(20'000);
  const auto list = tvx({"list"});
  EXPECT_EQ(list.status, 0) << list.err.toStdString();
  EXPECT_FALSE(bound.hasExpired()) << "the listing waited for the brightness commands";
  EXPECT_TRUE(list.out.contains(panel)) << list.out.toStdString();
  // Each command ends on its own, saying that the level was not set.
  for (auto& command : commands) {
    ASSERT_TRUE(command->waitForFinished(30'000));
    EXPECT_EQ(command->exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(command->readAllStandardError()).toStdString(),
              ("tvx: У экрана «" + panel + "» нет управления яркостью\n").toStdString());
  }
  ::kill(static_cast<pid_t>(application.processId()), SIGTERM);
  EXPECT_TRUE(application.waitForFinished(60'000));
}

// "--desk builtin" keeps the simulated desk although an X server answers.
TEST_F(RealWorld, TheBuiltInDeskCanBeAskedForWhereAnXServerAnswers) {
  testing::XorgDummyServer xorg;
  if (!xorg.isRunning()) GTEST_SKIP() << xorg.whyNotRunning();
  environment.insert("DISPLAY", QString::fromStdString(xorg.display()));
  QProcess application;
  QString log;
  start(application, {"--desk", "builtin"});
  ASSERT_TRUE(waitForLog(application, log, "Tarnivox is ready")) << log.toStdString();
  EXPECT_THAT(log.toStdString(), HasSubstr("Platform: simulated desk (--desk builtin)"));
  EXPECT_THAT(log.toStdString(), HasSubstr("Using the built-in desk"));
  // The built-in desk's three displays.
  const auto list = listing();
  EXPECT_EQ(list.out.count('\n'), 3) << list.out.toStdString();
  ::kill(static_cast<pid_t>(application.processId()), SIGTERM);
  EXPECT_TRUE(application.waitForFinished(60'000));
}

// Without an X server and without connectors, the simulated desk, saying why.
TEST_F(RealWorld, WithoutDisplaysTheRunTakesTheSimulatedDesk) {
  QProcess application;
  QString log;
  start(application);
  ASSERT_TRUE(waitForLog(application, log, "Tarnivox is ready")) << log.toStdString();
  EXPECT_THAT(log.toStdString(), HasSubstr("Platform: simulated desk (no X server and no DRM connectors)"));
  EXPECT_THAT(log.toStdString(), HasSubstr("Using the built-in desk"));
  ::kill(static_cast<pid_t>(application.processId()), SIGTERM);
  EXPECT_TRUE(application.waitForFinished(60'000));
}

// The application on KDE Plasma's Wayland session: a headless KWin of the suite's own, whose
// outputs are read back with kscreen-doctor.
class RealKWin : public testing::WithHeadlessKWin<RealWorld> {
 protected:
  void SetUp() override {
    WithHeadlessKWin::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(kwin->reset());
  }
  // Waits until kscreen-doctor shows `output` as `shown` says.
  static bool shows(const char* output, const std::function<bool(const testing::HeadlessKWin::Output&)>& shown) {
    return eventually([&] {
      const auto found = kwin->output(output);
      return found && shown(*found);
    });
  }
};

// The command line's changes reach KWin, and a resolution the output lacks is refused with the
// error's text; the X server is not asked. Night colour goes through KWin's colour temperature.
TEST_F(RealKWin, TheCommandLineChangesKWinsOutputs) {
  testing::LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  environment.insert("WAYLAND_DISPLAY", kwin->socket());
  environment.insert("XDG_SESSION_TYPE", "wayland");
  environment.insert("DBUS_SYSTEM_BUS_ADDRESS", logind.address());
  // KWin's own session bus: its night colour is there.
  environment.insert("DBUS_SESSION_BUS_ADDRESS", kwin->busAddress());
  QFile settings(home.path(".config/io.tarnivox.Tarnivox/settings.json"));
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
  settings.write(R"({"commandLineEnabled": true, "experimentalEnabled": true})");
  settings.close();

  QProcess application;
  QString log;
  start(application);
  ASSERT_TRUE(waitForLog(application, log, "Tarnivox is ready")) << log.toStdString();
  EXPECT_THAT(log.toStdString(), HasSubstr("Platform: Linux (KDE Wayland, 2 outputs, 0 DRM connectors)"));
  const auto list = listing();
  ASSERT_EQ(list.status, 0) << log.toStdString();
  EXPECT_THAT(list.out.toStdString(), HasSubstr("Virtual-0\t"));
  EXPECT_THAT(list.out.toStdString(), HasSubstr("Virtual-1\t"));
  EXPECT_EQ(list.out.count('\n'), 2) << list.out.toStdString();
  EXPECT_THAT(log.toStdString(), HasSubstr("KWin offers output devices version"));
  // No desktop entry of this build is installed where KWin looks: no screen casts, and so no
  // virtual screens, for it.
  EXPECT_THAT(log.toStdString(), HasSubstr("KWin does not offer its screen casts to this program"));

  using Output = testing::HeadlessKWin::Output;
  struct Step {
    const char* name;
    QStringList words;
    std::function<bool(const Output&)> shown;
  };
  const std::vector<Step> steps{
      {"scale 1.25: the HiDPI resolution of 1536 points", {"resolution", "Virtual-1", "1536x864", "hidpi"},
       [](const Output& o) { return std::abs(o.scale - 1.25) < 1e-3 && o.width == 1536 && o.height == 864; }},
      {"scale 1 again", {"resolution", "Virtual-1", "1920x1080", "lodpi"},
       [](const Output& o) { return o.scale == 1 && o.width == 1920; }},
      {"a quarter turn: left, as on X11", {"rotate", "Virtual-1", "90"},
       [](const Output& o) { return o.rotation == 2 && o.width == 1080 && o.height == 1920; }},
      {"turned back", {"rotate", "Virtual-1", "0"}, [](const Output& o) { return o.rotation == 1; }},
      {"switched off", {"disconnect", "Virtual-1"}, [](const Output& o) { return !o.enabled; }},
      {"switched on, back in its place", {"reconnect", "Virtual-1"},
       [](const Output& o) { return o.enabled && o.x == 1920 && o.y == 0; }},
  };
  for (const auto& [name, words, shown] : steps) {
    SCOPED_TRACE(name);
    const auto result = tvx(words);
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(shows("Virtual-1", shown)) << kwin->kscreenDoctor({"-o"}).value_or("").toStdString();
  }

  // A resolution the output lacks: the command fails with the reason, and nothing changes.
  const auto refused = tvx({"resolution", "Virtual-0", "1024x768"});
  EXPECT_NE(refused.status, 0);
  EXPECT_THAT(refused.err.toStdString(), HasSubstr("нет разрешения 1024×768"));
  const auto first = kwin->output("Virtual-0");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->currentMode, "1920x1080@60");
  EXPECT_EQ(first->scale, 1);
  EXPECT_THAT(log.toStdString(), ::testing::Not(HasSubstr("RandR")));
  // What the commands asked for was applied, each as one configuration, and nothing else.
  const auto applied = [&] {
    application.waitForReadyRead(50);
    log += QString::fromUtf8(application.readAllStandardError());
    return log.count(": applied");
  };
  EXPECT_TRUE(eventually([&] { return applied() >= int(steps.size()); })) << log.toStdString();
  EXPECT_EQ(applied(), int(steps.size())) << log.toStdString();

  // Night colour is KWin's colour temperature: warmer, back, and warmer again until the quit
  // gives the screens back.
  const auto temperature = [] { return kwin->colourTemperature().value_or(0); };
  EXPECT_EQ(temperature(), 6500u);
  for (const auto& step : std::vector<std::pair<QStringList, bool>>{
           {{"nightshift", "on"}, true}, {{"nightshift", "off"}, false}, {{"nightshift", "on"}, true}}) {
    const auto& words = step.first;
    const bool warm = step.second;
    const auto result = tvx(words);
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(eventually([&] { return warm ? temperature() < 5000 : temperature() == 6500; }))
        << words.join(' ').toStdString() << ": " << temperature();
  }
  ::kill(static_cast<pid_t>(application.processId()), SIGTERM);
  EXPECT_TRUE(application.waitForFinished(60'000));
  EXPECT_TRUE(eventually([&] { return temperature() == 6500; })) << temperature();
}

// The desk's and the rotation picker's models over KWin's services: a rotation not kept goes back
// when its countdown runs out, a drop places the display, the main display moves, and what KWin
// cannot do reaches the model's error.
TEST_F(RealKWin, TheModelsCountDownPlaceAndChooseTheMainDisplayOnKWin) {
  VirtualClock clock;
  std::string why;
  auto world = KWinDisplays::open(kwin->socket().toStdString(), clock, &why);
  ASSERT_TRUE(world) << why;
  const auto displays = world->repository->displays();
  ASSERT_EQ(displays.size(), 2u);
  const auto first = displays[0].id(), second = displays[1].id();

  RotationModel rotation(*world->rotation, clock);
  rotation.displaysChanged({first, second});
  ASSERT_TRUE(rotation.isSupported(second));
  rotation.rotate(second, 90, /*confirmed=*/false);
  ASSERT_TRUE(rotation.pending());
  EXPECT_TRUE(shows("Virtual-1", [](const auto& o) { return o.rotation == 2; }));
  clock.advance(std::chrono::seconds(RotationModel::confirmSeconds + 1));
  EXPECT_FALSE(rotation.pending());
  EXPECT_TRUE(rotation.errors().empty());
  EXPECT_TRUE(shows("Virtual-1", [](const auto& o) { return o.rotation == 1; }));

  MemorySettingsStore defaults;
  ArrangementModel arrangement(*world->arrangement, defaults, clock);
  arrangement.reload();
  arrangement.drop(second, {0, 1080});
  EXPECT_FALSE(arrangement.lastError());
  EXPECT_TRUE(shows("Virtual-1", [](const auto& o) { return o.x == 0 && o.y == 1080; }));
  arrangement.reload();
  arrangement.makeMain(second);
  EXPECT_FALSE(arrangement.lastError());
  EXPECT_TRUE(shows("Virtual-1", [](const auto& o) { return o.priority == 1; }));
  EXPECT_TRUE(shows("Virtual-0", [](const auto& o) { return o.priority == 2; }));
  arrangement.reload();
  arrangement.mirror(first, second);
  ASSERT_TRUE(arrangement.lastError());
  EXPECT_EQ(*arrangement.lastError(), ArrangementModel::failureText);
}

}  // namespace
}  // namespace tarnivox
