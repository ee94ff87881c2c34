/*
 * Runs the light sensor client against a mock of the sensor proxy on a private D-Bus, and checks
 * when it lists a sensor, when it holds a claim and which lux values it gives out. The fixture
 * changes the mock's properties and reads back its owners and its call log, so the client's view
 * and the service's view are compared. What crosses the bus arrives while the event loop runs,
 * hence the pumpUntil calls, while leases run on a virtual clock that the tests advance by hand.
 */
#include <gtest/gtest.h>

#include <QDBusVariant>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Linux/AmbientLight/SensorProxyLightSensor.hpp"
#include "Support/DBusMock.hpp"
#include "Support/DBusMockCalls.hpp"
#include "Support/EventLoop.hpp"
#include "Support/PrivateBus.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

const QString kPath = QStringLiteral("/net/hadess/SensorProxy");
const QString kInterface = QStringLiteral("net.hadess.SensorProxy");
const std::string kBuiltIn(AmbientSensor::builtInID);

class SensorProxyLightSensorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the bodies can take the bus
    // address for granted.
    if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  }
  bool start(const QString& parameters) {
    // `proxy` is set even when the mock fails to start, which lets callers ask it for
    // whyNotRunning after a false.
    proxy = std::make_unique<testing::DBusMock>(bus.address(), "iio-sensors-proxy", "net.hadess.SensorProxy", true,
                                                parameters);
    return proxy->isRunning();
  }
  // The bus names holding a claim on the light sensor, as the proxy keeps them.
  QStringList owners() {
    const auto reply = proxy->mock(kPath, "GetInternalProperty", {QStringLiteral("AmbientLightOwners")});
    // A reply without arguments counts as no owners; constFirst may not be called on an empty
    // list.
    return reply.arguments().isEmpty() ? QStringList() : reply.arguments().constFirst().toStringList();
  }
  // The claims and releases of the light sensor the proxy received, in order.
  QStringList lightCalls() {
    QStringList names;
    // Other methods in the log are left out, so that tests can compare the exact sequence of
    // claims and releases.
    for (const auto& call : testing::recordedCalls(*proxy, kPath))
      if (call.method == QLatin1String("ClaimLight") || call.method == QLatin1String("ReleaseLight")) names << call.method;
    return names;
  }
  void setInternal(const QString& name, const QVariant& value) {
    // Wrapped in a QDBusVariant so that one helper can send a double (LightLevel), a string
    // (LightLevelUnit) or a bool (HasAmbientLight).
    const auto reply = proxy->mock(kPath, "SetInternalProperty", {kInterface, name, QVariant::fromValue(QDBusVariant(value))});
    // A failed ASSERT leaves this helper but not the test that called it, which goes on with the
    // failure recorded.
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
  }
  bool listed(const SensorProxyLightSensor& sensor) { return !sensor.sensors().empty(); }

  // The bus is declared before the proxy, so the mock is destroyed first, while its bus still
  // exists.
  testing::PrivateBus bus;
  std::unique_ptr<testing::DBusMock> proxy;
  VirtualClock clock;
};

TEST_F(SensorProxyLightSensorTest, TheLevelInLuxReachesTheReadingsWhileTheSensorIsClaimed) {
  if (!start(R"({"has_ambient_light": true, "light_level": 50.0})")) GTEST_SKIP() << proxy->whyNotRunning();
  SensorProxyLightSensor sensor(clock, bus.address());
  ASSERT_TRUE(testing::pumpUntil([&] { return listed(sensor); }));
  const auto sensors = sensor.sensors();
  ASSERT_EQ(sensors.size(), 1u);
  EXPECT_TRUE(sensors[0].isBuiltIn);
  EXPECT_EQ(sensors[0].id, kBuiltIn);
  EXPECT_FALSE(sensor.isClaimed());  // listing claims nothing
  EXPECT_TRUE(owners().isEmpty());
  EXPECT_TRUE(lightCalls().isEmpty());

  EXPECT_EQ(sensor.lux(kBuiltIn), std::nullopt);  // the first reading claims; the level follows
  EXPECT_TRUE(sensor.isClaimed());
  // Asking again on each pass also lets the level arrive between passes. The virtual clock stands
  // still meanwhile, so the lease cannot run out during the wait.
  ASSERT_TRUE(testing::pumpUntil([&] { return sensor.lux(kBuiltIn) == 50.0; }));
  EXPECT_EQ(owners().size(), 1);
  setInternal("LightLevel", 500.0);
  ASSERT_TRUE(testing::pumpUntil([&] { return sensor.lux(kBuiltIn) == 500.0; }));
  EXPECT_EQ(sensor.lux("0-0-@1"), std::nullopt);  // no such sensor
}

TEST_F(SensorProxyLightSensorTest, TheClaimIsReleasedWhenNoReadingIsAskedForAndRetakenByTheNext) {
  if (!start(R"({"has_ambient_light": true, "light_level": 120.0})")) GTEST_SKIP() << proxy->whyNotRunning();
  SensorProxyLightSensor sensor(clock, bus.address());
  ASSERT_TRUE(testing::pumpUntil([&] { return listed(sensor); }));
  (void)sensor.lux(kBuiltIn);
  // isClaimed turns true at the reading itself, but the proxy's owners change once the message
  // gets there.
  ASSERT_TRUE(testing::pumpUntil([&] { return owners().size() == 1; }));
  // Read every two seconds: the claim stays.
  for (int pass = 0; pass < 10; ++pass) {
    // Ten readings two seconds apart cover 20 virtual seconds, each one renewing the lease.
    clock.advance(2s);
    (void)sensor.lux(kBuiltIn);
  }
  EXPECT_TRUE(sensor.isClaimed());
  // Counted from the last reading, so a full lease has now passed without one. The sensor counts
  // itself unclaimed right after the advance; the owners follow once the loop has run.
  clock.advance(SensorProxyLightSensor::claimLease);
  EXPECT_FALSE(sensor.isClaimed());
  ASSERT_TRUE(testing::pumpUntil([&] { return owners().isEmpty(); }));
  // One claim served all eleven readings: renewing the lease sends nothing to the proxy.
  EXPECT_EQ(lightCalls(), (QStringList{"ClaimLight", "ReleaseLight"}));

  // Released: the proxy sends no level to us, and none is given.
  setInternal("LightLevel", 700.0);
  // Neither the old 120 nor the new 700 comes back: a reading that has to claim first gives
  // nothing until a level arrives under the new claim.
  EXPECT_EQ(sensor.lux(kBuiltIn), std::nullopt);
  ASSERT_TRUE(testing::pumpUntil([&] { return owners().size() == 1; }));
  EXPECT_TRUE(testing::pumpUntil([&] { return sensor.lux(kBuiltIn) == 700.0; }));
  EXPECT_EQ(lightCalls(), (QStringList{"ClaimLight", "ReleaseLight", "ClaimLight"}));
}

// A claim the proxy refuses (another seat's sensor, a policy that says no) gives no reading: the
// level the proxy last held is not this session's to show, and no later one would come. The next
// claim waits for a lease.
TEST_F(SensorProxyLightSensorTest, ARefusedClaimGivesNoReadingAndIsTriedAgainAfterALease) {
  if (!start(R"({"has_ambient_light": true, "light_level": 50.0})")) GTEST_SKIP() << proxy->whyNotRunning();
  // Makes ClaimLight raise AccessDenied. This has to be in place before the first reading; the
  // refused calls are still logged, which the counts below rely on.
  const auto refused = proxy->mock(kPath, "AddMethod",
                                   {kInterface, QStringLiteral("ClaimLight"), QString(), QString(),
                                    QStringLiteral("raise dbus.exceptions.DBusException('Not allowed', "
                                                   "name='org.freedesktop.DBus.Error.AccessDenied')")});
  ASSERT_NE(refused.type(), QDBusMessage::ErrorMessage) << refused.errorMessage().toStdString();
  SensorProxyLightSensor sensor(clock, bus.address());
  ASSERT_TRUE(testing::pumpUntil([&] { return listed(sensor); }));
  EXPECT_EQ(sensor.lux(kBuiltIn), std::nullopt);
  // The refusal comes back over the bus, so the claim is dropped some time after the reading that
  // asked for it.
  ASSERT_TRUE(testing::pumpUntil([&] { return !sensor.isClaimed(); }));
  // However long it is read meanwhile, within the lease.
  for (int pass = 0; pass < 4; ++pass) {
    // Readings at 2, 4, 6 and 8 s after the claim: the lease must be longer than 8 s for the
    // single ClaimLight below to hold.
    clock.advance(2s);
    EXPECT_EQ(sensor.lux(kBuiltIn), std::nullopt);
    // Gives a second claim, had one been sent, time to reach the log before the calls are counted.
    testing::pumpFor(50);
  }
  EXPECT_EQ(lightCalls(), QStringList{"ClaimLight"});
  clock.advance(SensorProxyLightSensor::claimLease);
  EXPECT_EQ(sensor.lux(kBuiltIn), std::nullopt);
  ASSERT_TRUE(testing::pumpUntil([&] { return lightCalls().size() == 2; }));
  EXPECT_EQ(lightCalls(), (QStringList{"ClaimLight", "ClaimLight"}));
}

TEST_F(SensorProxyLightSensorTest, DestroyingTheServiceReleasesTheClaim) {
  if (!start(R"({"has_ambient_light": true, "light_level": 10.0})")) GTEST_SKIP() << proxy->whyNotRunning();
  // Held by pointer so that it can be destroyed in mid-test, while the proxy still runs and can
  // log the release.
  auto sensor = std::make_unique<SensorProxyLightSensor>(clock, bus.address());
  ASSERT_TRUE(testing::pumpUntil([&] { return listed(*sensor); }));
  (void)sensor->lux(kBuiltIn);
  ASSERT_TRUE(testing::pumpUntil([&] { return owners().size() == 1; }));
  sensor.reset();
  EXPECT_TRUE(testing::pumpUntil([&] { return owners().isEmpty(); }));
  EXPECT_TRUE(testing::pumpUntil([&] { return lightCalls() == QStringList{"ClaimLight", "ReleaseLight"}; }));
}

TEST_F(SensorProxyLightSensorTest, ASensorInTheVendorsUnitGivesNoLux) {
  if (!start(R"({"has_ambient_light": true, "light_level": 50.0, "light_level_unit": "vendor"})"))
    GTEST_SKIP() << proxy->whyNotRunning();
  SensorProxyLightSensor sensor(clock, bus.address());
  // An empty listing is also what a sensor that has heard nothing shows, so the wait is for the
  // proxy's answer.
  ASSERT_TRUE(testing::pumpUntil([&] { return sensor.hasAnswered(); }));
  EXPECT_TRUE(sensor.sensors().empty());
  EXPECT_EQ(sensor.lux(kBuiltIn), std::nullopt);
  EXPECT_FALSE(sensor.isClaimed());
}

TEST_F(SensorProxyLightSensorTest, TheUnitTurningToTheVendorsDropsTheSensorAndItsClaim) {
  if (!start(R"({"has_ambient_light": true, "light_level": 50.0})")) GTEST_SKIP() << proxy->whyNotRunning();
  SensorProxyLightSensor sensor(clock, bus.address());
  ASSERT_TRUE(testing::pumpUntil([&] { return listed(sensor); }));
  (void)sensor.lux(kBuiltIn);
  ASSERT_TRUE(testing::pumpUntil([&] { return sensor.lux(kBuiltIn) == 50.0; }));
  setInternal("LightLevelUnit", QStringLiteral("vendor"));
  ASSERT_TRUE(testing::pumpUntil([&] { return !listed(sensor); }));
  // A reading after the unit has changed must not take the claim again.
  EXPECT_EQ(sensor.lux(kBuiltIn), std::nullopt);
  EXPECT_FALSE(sensor.isClaimed());
  EXPECT_TRUE(testing::pumpUntil([&] { return owners().isEmpty(); }));
}

TEST_F(SensorProxyLightSensorTest, WithoutALightSensorNothingIsListed) {
  if (!start(R"({"has_ambient_light": false})")) GTEST_SKIP() << proxy->whyNotRunning();
  SensorProxyLightSensor sensor(clock, bus.address());
  ASSERT_TRUE(testing::pumpUntil([&] { return sensor.hasAnswered(); }));
  EXPECT_TRUE(sensor.sensors().empty());
  EXPECT_EQ(sensor.lux(kBuiltIn), std::nullopt);
  EXPECT_FALSE(sensor.isClaimed());
}

TEST_F(SensorProxyLightSensorTest, WithoutTheProxyNothingIsListedUntilItStarts) {
  // The function supplies isCovered; without one, as in the unreachable bus test, the answer is
  // false.
  SensorProxyLightSensor sensor(clock, bus.address(), [] { return true; });
  EXPECT_TRUE(sensor.sensors().empty());
  EXPECT_EQ(sensor.lux(kBuiltIn), std::nullopt);
  EXPECT_TRUE(sensor.isCovered());  // the lid's answer, passed through
  if (!start(R"({"has_ambient_light": true, "light_level": 5.0})")) GTEST_SKIP() << proxy->whyNotRunning();
  ASSERT_TRUE(testing::pumpUntil([&] { return listed(sensor); }));
  proxy.reset();  // the proxy goes
  EXPECT_TRUE(testing::pumpUntil([&] { return !listed(sensor); }));
}

// A proxy that starts after the service, a sensor it gains or loses, and the proxy going are each
// told once, when the listing has already changed; a level that moves is no such change.
TEST_F(SensorProxyLightSensorTest, ASensorThatArrivesOrGoesIsToldWhenTheListingHasChanged) {
  SensorProxyLightSensor sensor(clock, bus.address());
  std::vector<bool> told;  // the listing at each notice
  // Looks at the listing from inside the notice, so a notice sent too early would record the old
  // state.
  sensor.onSensorsChanged = [&] { told.push_back(listed(sensor)); };
  if (!start(R"({"has_ambient_light": true, "light_level": 5.0})")) GTEST_SKIP() << proxy->whyNotRunning();
  ASSERT_TRUE(testing::pumpUntil([&] { return told.size() == 1; }));
  EXPECT_EQ(told, (std::vector<bool>{true}));
  setInternal("LightLevel", 50.0);
  // Had the level change above given a notice, `told` would hold a second true here and the final
  // list would not match.
  setInternal("HasAmbientLight", false);
  ASSERT_TRUE(testing::pumpUntil([&] { return told.size() == 2; }));
  setInternal("HasAmbientLight", true);
  ASSERT_TRUE(testing::pumpUntil([&] { return told.size() == 3; }));
  proxy.reset();  // the proxy goes
  ASSERT_TRUE(testing::pumpUntil([&] { return told.size() == 4; }));
  EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));
}

TEST(SensorProxyLightSensorUnreachableTest, ABusThatCannotBeReachedListsNothing) {
  VirtualClock clock;
  SensorProxyLightSensor sensor(clock, QStringLiteral("unix:path=/nonexistent/tarnivox-bus"));
  EXPECT_TRUE(sensor.sensors().empty());
  EXPECT_EQ(sensor.lux(kBuiltIn), std::nullopt);
  EXPECT_FALSE(sensor.isCovered());
}

}  // namespace
}  // namespace tarnivox
