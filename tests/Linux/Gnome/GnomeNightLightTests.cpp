// Night Shift as GNOME's Night Light, against GNOME's real settings: dconf's own service activated
// on a session bus of the test program's own, with a fresh HOME, XDG_CONFIG_HOME and runtime
// folder (the user's settings are never touched), every change read back with the `gsettings`
// tool on the same bus, never through our service. GNOME's colour daemon is a python3-dbusmock
// stand-in on that bus with NightLightActive and DisabledUntilTomorrow. A machine that does not
// offer the settings (no schema, or GIO keeping settings in memory) runs in a child process of
// this program, since GIO reads where its schemas and store are once per process.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Linux/Common/BusAccess.hpp"
#include "Linux/Gnome/GioLibrary.hpp"
#include "Linux/Gnome/GnomeColorDaemon.hpp"
#include "Linux/Gnome/GnomeNightLight.hpp"
#include "Support/DBusMock.hpp"
#include "Support/EventLoop.hpp"
#include "Support/PrivateBus.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox::testing {
namespace {

using Schedule = NightShiftState::Schedule;

const QString schemaName = QString::fromLatin1(GnomeNightLight::schema);
// Set in the child process that runs on a machine without the settings.
constexpr char unofferedMarker[] = "TARNIVOX_TEST_NIGHT_LIGHT_UNOFFERED";
constexpr char unofferedTest[] = "GnomeNightLightUnofferedChild";

bool isChild() { return std::getenv(unofferedMarker) != nullptr; }

// A local time of day on a day without a clock change.
Date localAt(int hour, int minute) {
  std::tm local{};
  local.tm_year = 2027 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 10;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

// The session of the whole program: its folders and bus, in the environment before GIO reads it.
class GnomeSession : public ::testing::Environment {
 public:
  void SetUp() override {
    if (isChild()) return;
    root_ = std::make_unique<TempDir>();
    for (const char* folder : {"home", "config", "runtime", "cache"}) QDir().mkpath(root_->path(folder));
    QFile::setPermissions(root_->path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv("HOME", root_->path("home").toLocal8Bit().constData(), 1);
    ::setenv("XDG_CONFIG_HOME", root_->path("config").toLocal8Bit().constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", root_->path("runtime").toLocal8Bit().constData(), 1);
    ::setenv("XDG_CACHE_HOME", root_->path("cache").toLocal8Bit().constData(), 1);
    ::unsetenv("GSETTINGS_BACKEND");
    ::unsetenv("GSETTINGS_SCHEMA_DIR");
    // dconf's service, activated by the bus, lives in the same folders.
    bus_ = std::make_unique<PrivateBus>(QProcessEnvironment::systemEnvironment());
    if (bus_->address().isEmpty()) return;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().toLocal8Bit().constData(), 1);
    address_ = bus_->address();
  }
  void TearDown() override {
    bus_.reset();
    root_.reset();
  }

  static QString address() { return address_; }

 private:
  std::unique_ptr<TempDir> root_;
  std::unique_ptr<PrivateBus> bus_;
  static inline QString address_;
};

[[maybe_unused]] const auto* const session = ::testing::AddGlobalTestEnvironment(new GnomeSession);

QString gsettings(const QStringList& arguments) {
  const auto run = runProcess(QStringLiteral("gsettings"), arguments);
  EXPECT_EQ(run.exitCode, 0) << "gsettings " << arguments.join(' ').toStdString() << ": "
                             << run.errors.toStdString();
  return QString::fromUtf8(run.output).trimmed();
}
QString get(const QString& key) { return gsettings({"get", schemaName, key}); }
void set(const QString& key, const QString& value) { gsettings({"set", schemaName, key, value}); }

// Waits until `gsettings` reads `expected` (our writes reach dconf's service without us waiting).
bool readsBack(const QString& key, const QString& expected) {
  QString last;
  const bool done = pumpUntil([&] { return (last = get(key)) == expected; }, 30'000);
  EXPECT_TRUE(done) << key.toStdString() << " reads " << last.toStdString() << ", not " << expected.toStdString();
  return done;
}

// What the settings should hold before a case, set from outside as GNOME Settings would.
struct Hours {
  bool enabled;
  bool automatic;
  double from;
  double to;
};
void setNightLight(const Hours& hours) {
  set("night-light-enabled", hours.enabled ? "true" : "false");
  set("night-light-schedule-automatic", hours.automatic ? "true" : "false");
  set("night-light-schedule-from", QString::number(hours.from));
  set("night-light-schedule-to", QString::number(hours.to));
}

class GnomeNightLightSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!hasProgram("gsettings")) GTEST_SKIP() << "no gsettings (libglib2.0-bin)";
    if (!QFile::exists("/usr/libexec/dconf-service")) GTEST_SKIP() << "no dconf-service";
    ASSERT_FALSE(GnomeSession::address().isEmpty()) << "no private session bus";
    gsettings({"reset-recursively", schemaName});
    bus_ = std::make_unique<OwnBusConnection>(QDBusConnection::SessionBus, GnomeSession::address(),
                                              QStringLiteral("night light test"));
    service_ = std::make_unique<GnomeNightLight>(bus_->get(), clock_);
  }

  NightShiftState state() {
    const auto read = service_->nightShift();
    EXPECT_TRUE(read.has_value()) << "GNOME's Night Light reads as absent";
    return read.value_or(NightShiftState{});
  }

  VirtualClock clock_{localAt(13, 0)};
  std::unique_ptr<OwnBusConnection> bus_;
  std::unique_ptr<GnomeNightLight> service_;
};

TEST_F(GnomeNightLightSettings, SwitchesNightLightsOwnSwitch) {
  for (const bool on : {true, false, true, false}) {
    SCOPED_TRACE(on);
    EXPECT_TRUE(service_->setNightShift(on));
    readsBack("night-light-enabled", on ? "true" : "false");
  }
  // Outside the hours Night Light is armed, not forced: the schedule stays the user's.
  setNightLight({false, false, 20, 6});
  EXPECT_TRUE(service_->setNightShift(true));
  readsBack("night-light-enabled", "true");
  EXPECT_FALSE(state().isOn) << "13:00 is outside 20:00-06:00";
  EXPECT_EQ(get("night-light-schedule-from"), "20.0");
  EXPECT_EQ(get("night-light-schedule-to"), "6.0");
  EXPECT_EQ(get("night-light-schedule-automatic"), "false");
}

// Without GNOME's colour daemon, on now is: switched on, and 13:00 within the schedule.
TEST_F(GnomeNightLightSettings, IsOnWhenSwitchedOnWithinTheHoursWithoutTheDaemon) {
  struct Case {
    Hours hours;
    bool on;
  };
  const Case cases[] = {
      {{true, false, 12, 14}, true},      {{true, false, 20, 6}, false},      {{true, false, 22, 13.5}, true},
      {{true, false, 13.5, 12.75}, false}, {{false, false, 12, 14}, false},   {{true, true, 12, 14}, true},
      {{true, true, 20, 6}, false},       {{true, false, 8, 8}, true},        {{true, false, 13, 14}, true},
      {{true, false, 11, 13}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hours.enabled << " automatic " << c.hours.automatic << " " << c.hours.from
                                    << "-" << c.hours.to);
    setNightLight(c.hours);
    EXPECT_EQ(state().isOn, c.on);
  }
}

TEST_F(GnomeNightLightSettings, StrengthIsTheTemperatureOfTheColourTemperatureCurve) {
  struct Case {
    double strength;
    unsigned kelvin;
  };
  const Case written[] = {{0, 6500},    {0.25, 5350}, {0.5, 4200},  {0.75, 3050},
                          {1, 1900},    {-0.2, 6500}, {1.4, 1900},  {std::numeric_limits<double>::quiet_NaN(), 6500},
                          {0.1, 6040}};
  for (const auto& c : written) {
    SCOPED_TRACE(c.strength);
    EXPECT_TRUE(service_->setNightShiftStrength(c.strength));
    readsBack("night-light-temperature", "uint32 " + QString::number(c.kelvin));
  }
  struct Read {
    unsigned kelvin;
    double strength;
  };
  const Read read[] = {{2700, 3800.0 / 4600}, {6500, 0}, {1900, 1}, {4200, 0.5}, {10000, 0}, {1000, 1}, {6000, 500.0 / 4600}};
  for (const auto& r : read) {
    SCOPED_TRACE(r.kelvin);
    set("night-light-temperature", QString::number(r.kelvin));
    EXPECT_NEAR(state().strength, r.strength, 1e-9);
  }
}

TEST_F(GnomeNightLightSettings, ScheduleIsSunsetToSunriseOrTheHoursInMinutes) {
  struct Case {
    Hours hours;
    Schedule schedule;
  };
  const Case cases[] = {
      {{true, true, 20, 6}, Schedule::sunsetToSunrise()},
      {{false, false, 22.5, 7}, Schedule::custom(1350, 420)},
      {{true, false, 20.25, 6.75}, Schedule::custom(1215, 405)},
      // 23:59:59.99 is midnight to the minute: the same hour as the start.
      {{true, false, 0, 23.99999}, Schedule::off()},
      {{true, false, 8, 8}, Schedule::off()},
      {{true, false, 7.5, 19}, Schedule::custom(450, 1140)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "automatic " << c.hours.automatic << " " << c.hours.from << "-" << c.hours.to);
    setNightLight(c.hours);
    EXPECT_EQ(state().schedule, c.schedule);
  }
}

// The writes dconf's service makes, counted from the Notify it sends for each.
class DconfWrites {
 public:
  explicit DconfWrites(QDBusConnection bus)
      : bus_(std::move(bus)), relay_([this](const QDBusMessage&) { ++count_; }) {
    bus_.connect(QString(), QString(), "ca.desrt.dconf.Writer", "Notify", &relay_, SLOT(received(QDBusMessage)));
  }
  ~DconfWrites() {
    bus_.disconnect(QString(), QString(), "ca.desrt.dconf.Writer", "Notify", &relay_, SLOT(received(QDBusMessage)));
  }
  // Every write this process sent has been made, and its notice has come: GIO's writes are
  // waited for, then dconf's service answers on this connection after the notices it sent.
  int settled() {
    RuntimeFunctions<GioFunctions>::shared()->sync();
    const auto ping = bus_.call(QDBusMessage::createMethodCall("ca.desrt.dconf", "/ca/desrt/dconf/Writer/user",
                                                               "org.freedesktop.DBus.Peer", "Ping"),
                                QDBus::Block, 30'000);
    EXPECT_EQ(ping.type(), QDBusMessage::ReplyMessage) << ping.errorMessage().toStdString();
    QCoreApplication::processEvents();
    return count_;
  }

 private:
  QDBusConnection bus_;
  BusSignalRelay relay_;
  int count_ = 0;
};

// Nothing is written unless asked, and a change asked for that holds already writes nothing.
TEST_F(GnomeNightLightSettings, ReadsAndUnchangedValuesWriteNothing) {
  setNightLight({true, false, 20, 6});
  set("night-light-temperature", "4200");
  DconfWrites writes(bus_->get());
  const int before = writes.settled();
  SystemColorModel model(*service_, clock_);
  for (int i = 0; i < 5; ++i) {
    model.refresh();
    (void)service_->nightShift();
  }
  EXPECT_TRUE(service_->setNightShift(true));
  EXPECT_TRUE(service_->setNightShiftStrength(0.5));
  EXPECT_EQ(writes.settled(), before) << "dconf's service wrote";
  // The counting itself: one change asked, one write.
  EXPECT_TRUE(service_->setNightShiftStrength(0.75));
  EXPECT_EQ(writes.settled(), before + 1);
  EXPECT_FALSE(service_->trueTone().has_value());
  EXPECT_FALSE(service_->grayscale().has_value());
  EXPECT_FALSE(service_->setTrueTone(true));
  EXPECT_FALSE(service_->setGrayscale(true));
  EXPECT_FALSE(model.has(PanelWidget::trueTone));
  EXPECT_FALSE(model.has(PanelWidget::grayscale));
  EXPECT_TRUE(model.has(PanelWidget::nightShift));
}

// The model asks again whenever it is shown and before a command: a change made in GNOME
// Settings is there at its next reading.
TEST_F(GnomeNightLightSettings, AnOutsideChangeReachesTheModelAtItsNextReading) {
  SystemColorModel model(*service_, clock_);
  ASSERT_TRUE(model.nightShift().has_value());
  EXPECT_FALSE(model.nightShift()->isOn);
  QSignalSpy changed(&model, &SystemColorModel::nightShiftChanged);
  setNightLight({true, false, 12.5, 14});
  set("night-light-temperature", "4200");
  const NightShiftState expected{true, 0.5, Schedule::custom(750, 840)};
  EXPECT_TRUE(pumpUntil([&] {
    model.refresh();
    return model.nightShift() == expected;
  }, 30'000));
  EXPECT_GE(changed.count(), 1);
  // And the model's own switch goes to GNOME's settings.
  model.setNightShift(false);
  EXPECT_FALSE(model.failed());
  EXPECT_FALSE(model.nightShift()->isOn);
  readsBack("night-light-enabled", "false");
}

// GNOME's colour daemon stand-in on the program's bus, for the suite.
class GnomeNightLightWithColorDaemon : public GnomeNightLightSettings {
 protected:
  static void SetUpTestSuite() {
    if (GnomeSession::address().isEmpty()) return;
    daemon_ = new DBusMock(GnomeSession::address(), GnomeColorDaemon::service,
                           DBusMock::Plain{GnomeColorDaemon::path, GnomeColorDaemon::interface});
    if (!daemon_->isRunning()) return;
    for (const auto& [name, value] : std::map<QString, QVariant>{{"NightLightActive", false},
                                                                 {"DisabledUntilTomorrow", false},
                                                                 {"Temperature", 6500u},
                                                                 {"Sunrise", -1.0},
                                                                 {"Sunset", -1.0}})
      daemon_->mock(GnomeColorDaemon::path, "AddProperty",
                    {GnomeColorDaemon::interface, name, QVariant::fromValue(QDBusVariant(value))});
  }
  static void TearDownTestSuite() {
    delete daemon_;
    daemon_ = nullptr;
  }

  void SetUp() override {
    if (daemon_ == nullptr || !daemon_->isRunning())
      GTEST_SKIP() << (daemon_ ? daemon_->whyNotRunning() : std::string("no private session bus"));
    daemonSays("NightLightActive", false);
    daemonSays("DisabledUntilTomorrow", false);
    GnomeNightLightSettings::SetUp();
  }

  static void daemonSays(const QString& name, const QVariant& value) {
    const auto reply = daemon_->call(GnomeColorDaemon::path, "org.freedesktop.DBus.Properties", "Set",
                                     {GnomeColorDaemon::interface, name, QVariant::fromValue(QDBusVariant(value))});
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
  }
  // Asked on the service's own connection, the answer comes after whatever it sent before.
  bool daemonHolds(const QString& name) {
    auto message = QDBusMessage::createMethodCall(GnomeColorDaemon::service, GnomeColorDaemon::path,
                                                  "org.freedesktop.DBus.Properties", "Get");
    message.setArguments({GnomeColorDaemon::interface, name});
    const auto reply = bus_->get().call(message, QDBus::Block, 30'000);
    return reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
  }
  bool becomes(bool on) {
    return pumpUntil([&] { return service_->nightShift() && service_->nightShift()->isOn == on; }, 30'000);
  }

  static inline DBusMock* daemon_ = nullptr;
};

TEST_F(GnomeNightLightWithColorDaemon, OnNowIsTheDaemonsWord) {
  // 13:00 is outside the hours, but the daemon says Night Light warms the screens.
  setNightLight({true, false, 20, 6});
  daemonSays("NightLightActive", true);
  EXPECT_TRUE(becomes(true));
  daemonSays("NightLightActive", false);
  EXPECT_TRUE(becomes(false));
  // Within the hours, but the daemon says Night Light is not on.
  setNightLight({true, false, 12, 14});
  EXPECT_FALSE(state().isOn);
}

TEST_F(GnomeNightLightWithColorDaemon, SwitchingOnTakesBackOffUntilTomorrow) {
  setNightLight({true, false, 12, 14});
  daemonSays("DisabledUntilTomorrow", true);
  service_ = std::make_unique<GnomeNightLight>(bus_->get(), clock_);  // reads the daemon anew
  ASSERT_TRUE(pumpUntil([&] { return !state().isOn; }, 30'000)) << "the daemon's word was not read";
  EXPECT_TRUE(service_->setNightShift(true));
  // Until the daemon speaks again its last word is out of date: the settings say on.
  EXPECT_TRUE(state().isOn);
  EXPECT_TRUE(pumpUntil([&] { return !daemonHolds("DisabledUntilTomorrow"); }, 30'000));
  EXPECT_EQ(get("night-light-enabled"), "true");
}

TEST_F(GnomeNightLightWithColorDaemon, ReadingAndSwitchingOffLeaveOffUntilTomorrowAlone) {
  setNightLight({true, false, 12, 14});
  daemonSays("DisabledUntilTomorrow", true);
  service_ = std::make_unique<GnomeNightLight>(bus_->get(), clock_);
  ASSERT_TRUE(pumpUntil([&] { return !state().isOn; }, 30'000));
  for (int i = 0; i < 3; ++i) (void)service_->nightShift();
  EXPECT_TRUE(service_->setNightShift(false));
  readsBack("night-light-enabled", "false");
  EXPECT_FALSE(state().isOn);
  EXPECT_TRUE(daemonHolds("DisabledUntilTomorrow"));
}

// A machine that does not offer Night Light's settings: run in a child of this program.
struct Unoffered {
  const char* name;
  std::map<QString, QString> environment;  // "@" stands for the case's own empty folder
  bool schemaMissing;
};

TEST(GnomeNightLightUnoffered, ReadsAsAbsentAndRefusesEveryChange) {
  if (!hasProgram("glib-compile-schemas")) GTEST_SKIP() << "no glib-compile-schemas (libglib2.0-bin)";
  const Unoffered cases[] = {
      {"without the schema", {{"GSETTINGS_SCHEMA_DIR", "@/schemas"}, {"XDG_DATA_DIRS", "@/data"}, {"XDG_DATA_HOME", "@/data"}}, true},
      {"with settings kept in memory", {{"GSETTINGS_BACKEND", "memory"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    // A compiled schema folder that holds another schema only.
    QDir().mkpath(folder.path("schemas"));
    QDir().mkpath(folder.path("data"));
    QFile placeholder(folder.path("schemas/org.tarnivox.tests.placeholder.gschema.xml"));
    ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
    placeholder.write(R"(<schemalist><schema id="org.tarnivox.tests.placeholder" path="/org/tarnivox/tests/">)"
                      R"(<key name="unused" type="b"><default>false</default></key></schema></schemalist>)");
    placeholder.close();
    ASSERT_EQ(runProcess("glib-compile-schemas", {folder.path("schemas")}).exitCode, 0);

    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : c.environment) environment.insert(name, QString(value).replace("@", folder.path()));
    environment.insert(unofferedMarker, c.schemaMissing ? "no schema" : "memory");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + unofferedTest + ".*", "--gtest_brief=0"});
    ASSERT_TRUE(child.waitForFinished(120'000));
    const auto output = child.readAll().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  }
}

class UnofferedChild : public ::testing::Test {
 public:
  void TestBody() override {
    if (std::string(std::getenv(unofferedMarker)) == "no schema") {
      EXPECT_NE(runProcess("gsettings", {"list-keys", schemaName}).exitCode, 0) << "the schema is still found";
    }
    VirtualClock clock{localAt(13, 0)};
    GnomeNightLight service(QDBusConnection(QString()), clock);
    EXPECT_FALSE(service.nightShift().has_value());
    EXPECT_FALSE(service.setNightShift(true));
    EXPECT_FALSE(service.setNightShift(false));
    EXPECT_FALSE(service.setNightShiftStrength(0.5));
    EXPECT_FALSE(service.trueTone().has_value());
    EXPECT_FALSE(service.grayscale().has_value());
    SystemColorModel model(service, clock);
    EXPECT_FALSE(model.isAvailable());
    EXPECT_FALSE(model.has(PanelWidget::nightShift));
  }
};

// Exists only in the child.
[[maybe_unused]] const bool childRegistered = isChild() && (::testing::RegisterTest(
    unofferedTest, "ReadsAsAbsent", nullptr, nullptr, __FILE__, __LINE__,
    []() -> ::testing::Test* { return new UnofferedChild; }), true);

}  // namespace
}  // namespace tarnivox::testing
