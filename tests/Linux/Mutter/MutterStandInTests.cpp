// What a headless Mutter cannot show, against a stand-in of the test's own for its display
// configuration (mutter_display_config.py): a monitor with several modes and fractional scales,
// a stale serial (retried once on a fresh state, then reported), and another client owning the
// configuration (ApplyMonitorsConfigAllowed false: nothing to switch to, every change refused).

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>

#include <algorithm>
#include <memory>

#include "Entities/Display/DisplayModeError.hpp"
#include "Entities/Display/DisplayServiceErrors.hpp"
#include "Entities/Rotation/DisplayRotation.hpp"
#include "Entities/Services/Time/SystemClock.hpp"
#include "Linux/Mutter/MutterDisplays.hpp"
#include "Support/DBusMock.hpp"
#include "Support/DBusMockCalls.hpp"
#include "Support/EventLoop.hpp"
#include "Support/PrivateBus.hpp"
#include "Support/SourcePath.hpp"

namespace tarnivox::testing {
namespace {

class MutterStandIn {
 public:
  explicit MutterStandIn(const QString& parameters)
      : mock(bus.address(),
             QString::fromStdString((sourcePath(__FILE__).parent_path() / "mutter_display_config.py").string()),
             "org.gnome.Mutter.DisplayConfig", /*systemBus=*/false, parameters) {}

  bool open() {
    if (!mock.isRunning()) return false;
    client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus.address(), "mutter-stand-in-client"));
    auto opened = MutterDisplays::open(*client, {}, clock, &why);
    if (opened) world = std::make_unique<MutterDisplays>(std::move(*opened));
    return world != nullptr;
  }
  ~MutterStandIn() {
    world.reset();
    if (client) QDBusConnection::disconnectFromBus(client->name());
  }
  // How many ApplyMonitorsConfig calls the stand-in received.
  int applyCalls() {
    const auto calls = recordedCalls(mock, "/org/gnome/Mutter/DisplayConfig");
    return int(std::count_if(calls.begin(), calls.end(),
                             [](const auto& call) { return call.method == "ApplyMonitorsConfig"; }));
  }
  std::pair<QString, double> current() {
    const auto state = world->config->readNow();
    return {QString::fromStdString(state->monitors[0].current()->id), state->logicalMonitors[0].scale};
  }

  PrivateBus bus;
  DBusMock mock;
  SystemClock clock;
  std::unique_ptr<QDBusConnection> client;
  std::unique_ptr<MutterDisplays> world;
  std::string why;
};

TEST(MutterStandInTest, ListsEveryModeAtEveryScaleAndSwitchesToAFractionalOne) {
  MutterStandIn mutter("{}");
  if (!mutter.mock.isRunning()) GTEST_SKIP() << mutter.mock.whyNotRunning();
  ASSERT_TRUE(mutter.open()) << mutter.why;
  const auto displays = mutter.world->repository->displays();
  ASSERT_EQ(displays.size(), 1u);
  // 3840x2160 at 1.5 looks like 2560x1440, a HiDPI form.
  ASSERT_TRUE(displays[0].currentMode());
  EXPECT_EQ(displays[0].currentMode()->width, 2560);
  EXPECT_TRUE(displays[0].currentMode()->isHiDPI());
  EXPECT_EQ(displays[0].name(), "LG Electronics 27\"");
  const auto modes = mutter.world->repository->modes(displays[0].id());
  ASSERT_EQ(modes.size(), 6u);
  EXPECT_EQ(mutter.world->repository->panelPixels(displays[0].id()), (PixelSize{3840, 2160}));
  // 2560x1440 at scale 2: looks like 1280x720.
  const auto wanted = std::find_if(modes.begin(), modes.end(), [](const auto& m) { return m.width == 1280; });
  ASSERT_NE(wanted, modes.end());
  mutter.world->repository->apply(*wanted, displays[0].id());
  EXPECT_EQ(mutter.current(), (std::pair<QString, double>{"2560x1440@60.000", 2.0}));
  EXPECT_EQ(mutter.applyCalls(), 1);
}

TEST(MutterStandInTest, AStaleSerialIsRetriedOnceOnAFreshStateThenReported) {
  {
    MutterStandIn mutter(R"({"stale": 1})");
    if (!mutter.mock.isRunning()) GTEST_SKIP() << mutter.mock.whyNotRunning();
    ASSERT_TRUE(mutter.open()) << mutter.why;
    const auto display = mutter.world->repository->displays()[0].id();
    const auto modes = mutter.world->repository->modes(display);
    mutter.world->repository->apply(modes.back(), display);
    EXPECT_EQ(mutter.current(), (std::pair<QString, double>{"1920x1080@60.000", 1.0}));
    EXPECT_EQ(mutter.applyCalls(), 2);
    // A mode that names no scales is listed at scale 1, and shown as that listed mode.
    const auto shown = mutter.world->repository->displays()[0].currentMode();
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, modes.back());
  }
  MutterStandIn mutter(R"({"stale": 5})");
  ASSERT_TRUE(mutter.open()) << mutter.why;
  const auto display = mutter.world->repository->displays()[0].id();
  try {
    mutter.world->repository->apply(mutter.world->repository->modes(display).back(), display);
    ADD_FAILURE() << "a change on stale information was taken";
  } catch (const DisplayModeError& error) {
    EXPECT_EQ(error.code(), MutterStatus::refused);
  }
  EXPECT_EQ(mutter.applyCalls(), 2) << "retried once, not more";
  EXPECT_EQ(mutter.current(), (std::pair<QString, double>{"3840x2160@60.000", 1.5}));
}

// A reading asked for before a change and answered after the change was made and read (its
// answer waited behind the change's calls) is older than what is in hand: it does not put the
// display back as it was, so the next command sees the change.
TEST(MutterStandInTest, AReadingAskedBeforeAChangeDoesNotUndoIt) {
  MutterStandIn mutter("{}");
  if (!mutter.mock.isRunning()) GTEST_SKIP() << mutter.mock.whyNotRunning();
  ASSERT_TRUE(mutter.open()) << mutter.why;
  const auto display = mutter.world->repository->displays()[0].id();
  const auto modes = mutter.world->repository->modes(display);
  const auto wanted = std::find_if(modes.begin(), modes.end(), [](const auto& m) { return m.width == 1280; });
  ASSERT_NE(wanted, modes.end());
  bool read = false;
  mutter.world->config->readLater([&] { read = true; });
  mutter.world->repository->apply(*wanted, display);
  ASSERT_TRUE(pumpUntil([&] { return read; }, 30'000));
  const auto shown = mutter.world->repository->displays()[0].currentMode();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width, 1280) << "the reading from before the change undid it";
}

TEST(MutterStandInTest, AnotherClientOwningTheConfigurationMakesEveryChangeUnavailable) {
  MutterStandIn mutter(R"({"allowed": false})");
  if (!mutter.mock.isRunning()) GTEST_SKIP() << mutter.mock.whyNotRunning();
  ASSERT_TRUE(mutter.open()) << mutter.why;
  auto& world = *mutter.world;
  const auto display = world.repository->displays()[0].id();
  EXPECT_EQ(world.repository->modes(display).size(), 1u) << "only what it shows";
  EXPECT_FALSE(world.control->isSupported());
  EXPECT_FALSE(world.rotation->isSupported(display));
  EXPECT_THROW(world.repository->apply(world.repository->modes(display)[0], display), DisplayModeError);
  EXPECT_THROW(world.rotation->setRotation(90, display), DisplayRotationError);
  EXPECT_THROW(world.control->setEnabled(false, display), DisplayConnectionError);
  try {
    world.arrangement->apply({{display, {0, 0}}}, true);
    ADD_FAILURE() << "a change was taken";
  } catch (const DisplayArrangementError& error) {
    EXPECT_EQ(error.code(), MutterStatus::unavailable);
  }
  EXPECT_EQ(mutter.applyCalls(), 0);
}

}  // namespace
}  // namespace tarnivox::testing
