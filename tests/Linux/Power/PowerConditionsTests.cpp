/*
 * Checks how heat and power profiles become power conditions, from the raw sources up to the
 * service that uses them. Thermal zones are text files under a temporary root, and profiles come
 * from mock daemons on a private bus, under an older and a newer name. The two sources reach their
 * readers differently: a profile change arrives through the event loop, so tests pump for it,
 * while heat is polled on a virtual clock, so tests advance that clock by hand.
 * LinuxPowerConditions joins both and tells its watchers, and the last test follows a change
 * through to EDROverlayBoostService.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDBusVariant>
#include <QFile>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Linux/Power/LinuxPowerConditions.hpp"
#include "Linux/Power/ThermalZones.hpp"
#include "Platform/XDR/EDROverlayBoostService.hpp"
#include "System/Desk/DeskFile.hpp"
#include "Support/DBusMock.hpp"
#include "Support/EventLoop.hpp"
#include "Support/PrivateBus.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A sysfs-shaped folder with thermal zones: zone name -> attribute -> text.
using Zones = std::map<std::string, std::map<std::string, std::string>>;

// Writes each text exactly as given, with no newline added, so a case decides whether its value
// ends in one. An empty map creates nothing at all, not even class/thermal.
void writeZones(const fs::path& root, const Zones& zones) {
  for (const auto& [zone, attributes] : zones) {
    const auto folder = root / "class" / "thermal" / zone;
    fs::create_directories(folder);
    for (const auto& [name, text] : attributes) std::ofstream(folder / name) << text;
  }
}

// One row of the table below. The expected state is 0 when no trip point counts, 2 at or past a
// hot one and 3 at or past a critical one.
struct ThermalCase {
  const char* name;
  Zones zones;
  std::int64_t state;
};

TEST(ThermalZonesTest, TheHottestZoneAtOrPastItsTripPointsGivesTheState) {
  // Temperatures are in thousandths of a degree Celsius, as in sysfs, so 45000 is 45 degrees. In
  // "past critical", 107000 passes both 90000 (hot) and 105000 (critical), and the higher state,
  // 3, wins. Many rows that expect 0 would give another state if the odd value were accepted: in
  // the gap row 120000 is past trip point 1 at 100000, but without a trip point 0 the search ends
  // first. In the trailing text row, reading "100000 C" as 100000 would give 3; skipping it leaves
  // the 2 of thermal_zone1.
  const std::vector<ThermalCase> cases{
      {"no zones", {}, 0},
      {"cool", {{"thermal_zone0", {{"temp", "45000\n"}, {"trip_point_0_type", "hot\n"}, {"trip_point_0_temp", "90000\n"},
                                    {"trip_point_1_type", "critical\n"}, {"trip_point_1_temp", "105000\n"}}}}, 0},
      {"at the hot trip point", {{"thermal_zone0", {{"temp", "90000\n"}, {"trip_point_0_type", "hot\n"},
                                                    {"trip_point_0_temp", "90000\n"}}}}, 2},
      {"past critical", {{"thermal_zone0", {{"temp", "107000\n"}, {"trip_point_0_type", "hot\n"},
                                            {"trip_point_0_temp", "90000\n"}, {"trip_point_1_type", "critical\n"},
                                            {"trip_point_1_temp", "105000\n"}}}}, 3},
      {"passive and active trip points do not count",
       {{"thermal_zone0", {{"temp", "80000\n"}, {"trip_point_0_type", "passive\n"}, {"trip_point_0_temp", "70000\n"},
                           {"trip_point_1_type", "active\n"}, {"trip_point_1_temp", "60000\n"}}}}, 0},
      {"the hottest of two zones",
       {{"thermal_zone0", {{"temp", "40000"}, {"trip_point_0_type", "critical"}, {"trip_point_0_temp", "100000"}}},
        {"thermal_zone1", {{"temp", "99000"}, {"trip_point_0_type", "hot"}, {"trip_point_0_temp", "95000"}}}}, 2},
      {"a cooling device folder is no zone",
       {{"cooling_device0", {{"temp", "200000"}, {"trip_point_0_type", "critical"}, {"trip_point_0_temp", "1000"}}}}, 0},
      {"trip points end at the first gap",
       {{"thermal_zone0", {{"temp", "120000"}, {"trip_point_1_type", "critical"}, {"trip_point_1_temp", "100000"}}}}, 0},
      {"an unused trip point at 0 degrees is skipped",
       {{"thermal_zone0", {{"temp", "30000"}, {"trip_point_0_type", "critical"}, {"trip_point_0_temp", "0"}}}}, 0},
      {"an unused trip point below 0 degrees is skipped",
       {{"thermal_zone0", {{"temp", "30000"}, {"trip_point_0_type", "critical"}, {"trip_point_0_temp", "-273200"}}}}, 0},
      {"a temperature that is no number",
       {{"thermal_zone0", {{"temp", "hot!"}, {"trip_point_0_type", "critical"}, {"trip_point_0_temp", "1000"}}}}, 0},
      {"a temperature beyond 64 bits",
       {{"thermal_zone0", {{"temp", "99999999999999999999999"}, {"trip_point_0_type", "critical"},
                           {"trip_point_0_temp", "1000"}}}}, 0},
      {"a trip temperature with trailing text",
       {{"thermal_zone0", {{"temp", "120000"}, {"trip_point_0_type", "critical"}, {"trip_point_0_temp", "100000 C"}}},
        {"thermal_zone1", {{"temp", "120000"}, {"trip_point_0_type", "hot"}, {"trip_point_0_temp", "100000"}}}}, 2},
      {"an empty temperature", {{"thermal_zone0", {{"temp", ""}, {"trip_point_0_type", "hot"},
                                                   {"trip_point_0_temp", "1000"}}}}, 0},
      {"a zone that cannot be read", {{"thermal_zone0", {{"trip_point_0_type", "hot"}, {"trip_point_0_temp", "1000"}}}}, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // A new folder for each row, so that zones of an earlier row cannot affect the result.
    testing::TempDir folder;
    writeZones(folder.path().toStdString(), row.zones);
    EXPECT_EQ(thermalStateOfZones(folder.path().toStdString()), row.state);
  }
}

TEST(ThermalZonesTest, AnOversizedAttributeIsNoNumber) {
  testing::TempDir folder;
  // The temperature is 1048576 nines, far longer than a 64-bit number can be, while the trip point
  // is low enough that an accepted value would give 3.
  writeZones(folder.path().toStdString(),
             {{"thermal_zone0", {{"temp", std::string(1 << 20, '9')}, {"trip_point_0_type", "critical"},
                                 {"trip_point_0_temp", "1000"}}}});
  EXPECT_EQ(thermalStateOfZones(folder.path().toStdString()), 0);
}

// A pipe in place of an attribute (nothing in /sys is one; a test root can hold one) is no number
// and is not waited on.
TEST(ThermalZonesTest, APipeInPlaceOfAnAttributeIsSkippedWithoutWaiting) {
  testing::TempDir folder;
  writeZones(folder.path().toStdString(), {{"thermal_zone0", {{"trip_point_0_type", "critical"},
                                                              {"trip_point_0_temp", "1000"}}}});
  const fs::path temp = fs::path(folder.path().toStdString()) / "class" / "thermal" / "thermal_zone0" / "temp";
  ASSERT_TRUE(fs::exists(temp.parent_path()));
  // mkfifo fails if the name exists, which is why temp was left out of the zone above. Opening a
  // pipe for reading normally blocks until a writer opens it, and nobody does here, so a plain
  // blocking open would hang the test.
  ASSERT_EQ(::mkfifo(temp.c_str(), 0600), 0);
  EXPECT_EQ(thermalStateOfZones(folder.path().toStdString()), 0);
}

TEST(ThermalZonesTest, AMissingRootIsNominal) {
  EXPECT_EQ(thermalStateOfZones("/nonexistent/tarnivox-sysfs"), 0);
}

// The newer power-profiles name, served by a template of the test's own (dbusmock's template
// serves only the older name).
constexpr const char* kUPowerProfilesTemplate = R"(import dbus
BUS_NAME = 'org.freedesktop.UPower.PowerProfiles'
MAIN_OBJ = '/org/freedesktop/UPower/PowerProfiles'
MAIN_IFACE = 'org.freedesktop.UPower.PowerProfiles'
SYSTEM_BUS = True

def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({
        'ActiveProfile': parameters.get('ActiveProfile', 'balanced'),
    }, signature='sv'))
)";

// Starts no daemon by itself. A test chooses which of the two names is on the bus, and when, by
// creating and resetting the mocks, which are locals and so end before the bus does.
class PowerProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  }
  // Returns the mock even when it did not start; callers check isRunning and skip with its reason.
  // The parameters are JSON text that sets the template's starting properties.
  std::unique_ptr<testing::DBusMock> startLegacy(const QString& parameters = {}) {
    auto mock = std::make_unique<testing::DBusMock>(bus.address(), "power_profiles_daemon", "net.hadess.PowerProfiles",
                                                    true, parameters);
    return mock;
  }
  // The newer name's template is passed as a file path instead of a template name, so it is first
  // written to the fixture's folder.
  std::unique_ptr<testing::DBusMock> startCurrent(const QString& parameters = {}) {
    const auto file = folder.path("upower_power_profiles.py");
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(kUPowerProfilesTemplate);
    // Closing flushes the text to disk; the mock, which reads the file by its path, could
    // otherwise find it incomplete.
    out.close();
    return std::make_unique<testing::DBusMock>(bus.address(), file, "org.freedesktop.UPower.PowerProfiles", true,
                                               parameters);
  }
  // Changes the profile through the standard Properties interface, as a client of the daemon
  // would. Set expects a variant as its third argument, so the text is wrapped in QDBusVariant; a
  // bare string would go out with another signature. A failed assertion here ends this helper but
  // not the calling test.
  static void setProfile(testing::DBusMock& mock, const QString& path, const QString& interface, const QString& profile) {
    const auto reply = mock.call(path, "org.freedesktop.DBus.Properties", "Set",
                                 {interface, "ActiveProfile", QVariant::fromValue(QDBusVariant(profile))});
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
  }

  testing::PrivateBus bus;
  testing::TempDir folder;
};

TEST_F(PowerProfilesTest, ThePowerSaverProfileOfTheOlderNameIsLowPowerMode) {
  auto daemon = startLegacy();
  if (!daemon->isRunning()) GTEST_SKIP() << daemon->whyNotRunning();
  PowerProfiles profiles(bus.address());
  int changes = 0;
  // Set before the event loop runs, so that the daemon's first answer is counted as well.
  profiles.onChange = [&] { ++changes; };
  ASSERT_TRUE(testing::pumpUntil([&] { return profiles.isAvailable(); }));
  EXPECT_EQ(profiles.activeProfile(), QStringLiteral("balanced"));
  EXPECT_FALSE(profiles.isPowerSaver());

  setProfile(*daemon, "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles", "power-saver");
  ASSERT_TRUE(testing::pumpUntil([&] { return profiles.isPowerSaver(); }));
  setProfile(*daemon, "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles", "performance");
  // Waits for the new name itself, which shows that activeProfile passes on a profile other than
  // the two that matter for low-power mode.
  ASSERT_TRUE(testing::pumpUntil([&] { return profiles.activeProfile() == QStringLiteral("performance"); }));
  EXPECT_FALSE(profiles.isPowerSaver());
  // At least three: the first answer, then power-saver, then performance. More calls are allowed.
  EXPECT_GE(changes, 3);

  daemon.reset();  // the daemon goes: no low-power mode
  ASSERT_TRUE(testing::pumpUntil([&] { return !profiles.isAvailable(); }));
  EXPECT_FALSE(profiles.isPowerSaver());
}

TEST_F(PowerProfilesTest, TheNewerNameWinsOverTheOlder) {
  auto legacy = startLegacy(R"({"ActiveProfile": "balanced"})");
  if (!legacy->isRunning()) GTEST_SKIP() << legacy->whyNotRunning();
  auto current = startCurrent(R"({"ActiveProfile": "power-saver"})");
  if (!current->isRunning()) GTEST_SKIP() << current->whyNotRunning();
  PowerProfiles profiles(bus.address());
  // The two daemons start with different profiles, so power-saver can have come from the newer
  // name alone.
  ASSERT_TRUE(testing::pumpUntil([&] { return profiles.isPowerSaver(); }));
  setProfile(*current, "/org/freedesktop/UPower/PowerProfiles", "org.freedesktop.UPower.PowerProfiles", "balanced");
  ASSERT_TRUE(testing::pumpUntil([&] { return !profiles.isPowerSaver(); }));
  current.reset();  // the older name alone answers again
  ASSERT_TRUE(testing::pumpUntil([&] { return profiles.activeProfile() == QStringLiteral("balanced"); }));
  // Both names last said balanced, so that value does not tell which one is followed. A change
  // made on the older name does.
  setProfile(*legacy, "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles", "power-saver");
  EXPECT_TRUE(testing::pumpUntil([&] { return profiles.isPowerSaver(); }));
}

TEST_F(PowerProfilesTest, ADaemonThatStartsLaterIsFollowed) {
  PowerProfiles profiles(bus.address());
  // Gives the first lookup time to find nobody, so that the profile seen later has to come from
  // noticing the daemon's arrival.
  testing::pumpFor(50);
  EXPECT_FALSE(profiles.isAvailable());
  EXPECT_FALSE(profiles.isPowerSaver());
  auto daemon = startLegacy(R"({"ActiveProfile": "power-saver"})");
  if (!daemon->isRunning()) GTEST_SKIP() << daemon->whyNotRunning();
  EXPECT_TRUE(testing::pumpUntil([&] { return profiles.isPowerSaver(); }));
}

TEST_F(PowerProfilesTest, WithoutADaemonThereIsNoLowPowerMode) {
  PowerProfiles profiles(bus.address());
  VirtualClock clock;
  testing::TempDir sysfs;
  // The conditions own a PowerProfiles of their own; the separate one above is there to check
  // isAvailable directly. The sysfs folder stays empty, so the thermal state is 0.
  LinuxPowerConditions conditions(clock, std::make_unique<PowerProfiles>(bus.address()), sysfs.path().toStdString());
  // Asks both names and hears nothing back but errors.
  testing::pumpFor(200);
  EXPECT_FALSE(profiles.isAvailable());
  EXPECT_FALSE(conditions.isLowPowerModeEnabled());
  EXPECT_EQ(conditions.thermalState(), 0);
}

TEST(PowerProfilesUnreachableTest, ABusThatCannotBeReachedMeansNoLowPowerMode) {
  PowerProfiles profiles(QStringLiteral("unix:path=/nonexistent/tarnivox-bus"));
  // Asked straight after construction, without pumping: a failed connection must already read as
  // no daemon.
  EXPECT_FALSE(profiles.isAvailable());
  EXPECT_FALSE(profiles.isPowerSaver());
}

// Adds a virtual clock and a sysfs root to the mock daemons. SetUp is inherited, so these tests
// are skipped without dbus-daemon, even those that pass no profiles and use heat alone.
class LinuxPowerConditionsTest : public PowerProfilesTest {
 protected:
  fs::path root() const { return sysfs.path().toStdString(); }
  // Replaces the whole file. The zone's folder must have been made by writeZones before, because a
  // stream creates no folders and would fail here without a word.
  void setTemperature(const std::string& text) { std::ofstream(root() / "class/thermal/thermal_zone0/temp") << text; }

  VirtualClock clock;
  testing::TempDir sysfs;
};

TEST_F(LinuxPowerConditionsTest, HeatIsPolledOnlyWhileWatchedAndAChangeReachesTheWatchers) {
  writeZones(root(), {{"thermal_zone0", {{"temp", "50000"}, {"trip_point_0_type", "critical"},
                                         {"trip_point_0_temp", "100000"}}}});
  // With null in place of the profiles there is no daemon to ask, and low-power mode reads as off.
  LinuxPowerConditions conditions(clock, nullptr, root());
  EXPECT_FALSE(conditions.isPollingHeat());
  EXPECT_EQ(clock.pendingCount(), 0u);
  EXPECT_FALSE(conditions.isLowPowerModeEnabled());

  int seen = 0;
  // The returned handle is the watch: as long as it lives the callback can be called, and
  // resetting it ends the watch.
  auto first = conditions.watch([&] { ++seen; });
  int seenBySecond = 0;
  auto second = conditions.watch([&] { ++seenBySecond; });
  EXPECT_TRUE(conditions.isPollingHeat());
  clock.advance(LinuxPowerConditions::thermalPoll);
  EXPECT_EQ(seen, 0);  // nothing changed

  setTemperature("101000");
  EXPECT_EQ(conditions.thermalState(), 3);  // read when asked
  // The direct reading above must not use up the change: the poll still finds the step from 0 to 3
  // and reports it once to each watcher.
  clock.advance(LinuxPowerConditions::thermalPoll);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(seenBySecond, 1);
  clock.advance(LinuxPowerConditions::thermalPoll);
  EXPECT_EQ(seen, 1);  // still critical: no change

  // One watch remains, so polling must go on: 40000 takes the state from 3 back to 0, and the
  // second watcher alone hears of it.
  first.reset();
  setTemperature("40000");
  clock.advance(LinuxPowerConditions::thermalPoll);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(seenBySecond, 2);
  second.reset();
  EXPECT_FALSE(conditions.isPollingHeat());
  // The end of the last watch must also cancel the timer, or the clock would still have one
  // pending.
  EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(LinuxPowerConditionsTest, AWatchDroppedFromItsOwnCallbackEndsThePoll) {
  writeZones(root(), {{"thermal_zone0", {{"temp", "50000"}, {"trip_point_0_type", "hot"}, {"trip_point_0_temp", "60000"}}}});
  LinuxPowerConditions conditions(clock, nullptr, root());
  std::unique_ptr<PowerConditions::Watch> other;
  int otherSeen = 0;
  // The callback destroys its own watch while it is running, and the next one too, so the
  // notifying loop has to survive its list changing under it. It runs first when the clock is
  // advanced, by which time both handles have been assigned.
  std::unique_ptr<PowerConditions::Watch> watch = conditions.watch([&] {
    watch.reset();
    other.reset();
  });
  other = conditions.watch([&] { ++otherSeen; });
  setTemperature("70000");
  // 70000 is past the hot trip point at 60000, so the state goes from 0 to 2 and the first watcher
  // is called.
  clock.advance(LinuxPowerConditions::thermalPoll);
  EXPECT_EQ(otherSeen, 0);  // dropped before its turn: not called
  EXPECT_FALSE(conditions.isPollingHeat());
}

TEST_F(LinuxPowerConditionsTest, LowPowerModeFollowsTheDaemonAndReachesTheWatchers) {
  auto daemon = startLegacy();
  if (!daemon->isRunning()) GTEST_SKIP() << daemon->whyNotRunning();
  // No zones are written and the clock is never advanced, so the watcher calls counted here come
  // from the daemon and not from heat.
  auto conditions = makeLinuxPowerConditions(clock, bus.address(), root());
  int seen = 0;
  auto watch = conditions->watch([&] { ++seen; });
  // The first answer is reported although low-power mode stays off, so the count below is at least
  // 2: this one and power-saver.
  ASSERT_TRUE(testing::pumpUntil([&] { return seen >= 1; }));  // the first answer
  EXPECT_FALSE(conditions->isLowPowerModeEnabled());
  setProfile(*daemon, "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles", "power-saver");
  ASSERT_TRUE(testing::pumpUntil([&] { return conditions->isLowPowerModeEnabled(); }));
  EXPECT_GE(seen, 2);
  setProfile(*daemon, "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles", "balanced");
  EXPECT_TRUE(testing::pumpUntil([&] { return !conditions->isLowPowerModeEnabled(); }));
}

// Checks the conditions the service reports and its stream of changes, for each of the two sources
// in turn.
TEST_F(LinuxPowerConditionsTest, ExtraBrightnessIsBlockedInLowPowerModeAndWhenPastCritical) {
  auto daemon = startLegacy();
  if (!daemon->isRunning()) GTEST_SKIP() << daemon->whyNotRunning();
  writeZones(root(), {{"thermal_zone0", {{"temp", "50000"}, {"trip_point_0_type", "critical"},
                                         {"trip_point_0_temp", "100000"}}}});
  DeskState desk{DeskFile::builtIn("/tmp")};
  WindowServer windows{desk};
  EDROverlayBoostService service(windows, clock, makeLinuxPowerConditions(clock, bus.address(), root()));
  // Taken before anything changes, so that both changes below are seen on the stream.
  auto changes = service.changes();
  // Nothing has been pumped yet, so the daemon has not answered and low-power mode still reads as
  // off.
  EXPECT_FALSE(service.conditions().isLowPowerMode);
  EXPECT_EQ(service.conditions().thermal, ThermalLevel::nominal);

  setProfile(*daemon, "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles", "power-saver");
  ASSERT_TRUE(testing::pumpUntil([&] { return service.conditions().isLowPowerMode; }));
  // The next line takes one item without a coroutine to suspend, which works because an item is
  // already waiting.
  EXPECT_TRUE(changes.hasPending());
  (void)changes.next().await_resume();

  setTemperature("100500");
  // 100500 is past 100000, and the service reads the state when asked, so critical shows before
  // any poll. The stream learns of it from the poll, hence the advance that follows.
  EXPECT_EQ(service.conditions().thermal, ThermalLevel::critical);
  clock.advance(LinuxPowerConditions::thermalPoll);
  EXPECT_TRUE(changes.hasPending());
}

}  // namespace
}  // namespace tarnivox
