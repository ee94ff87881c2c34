// The GNOME Wayland display services on a real headless Mutter with three virtual monitors
// (1920x1080, 1920x1080, 1280x1024; each offers one mode, the first two at scales 1 and 2): the
// list, a mode at another scale, places, mirroring, rotation, switching off and on, and the
// refusals only Mutter gives reaching the services' errors. Every effect is read back with gdbus
// (HeadlessMutter::readBack), never through the code under test. One Mutter serves the suite;
// each test starts from the layout it started with.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QFile>

#include <algorithm>
#include <memory>
#include <set>

#include "Entities/Display/DisplayModeError.hpp"
#include "Entities/Display/DisplayServiceErrors.hpp"
#include "Entities/Rotation/DisplayRotation.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/SystemClock.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/RotateDisplay/RotationModel.hpp"
#include "Linux/Mutter/MutterDisplays.hpp"
#include "Support/EventLoop.hpp"
#include "Support/HeadlessMutter.hpp"

namespace tarnivox::testing {
namespace {

class MutterDisplaysTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { mutter = std::make_unique<HeadlessMutter>(); }
  static void TearDownTestSuite() { mutter.reset(); }

  void SetUp() override {
    if (!mutter->installed()) GTEST_SKIP() << mutter->whyNotRunning();
    ASSERT_TRUE(mutter->isRunning()) << mutter->whyNotRunning();
    ASSERT_TRUE(mutter->restoreStartLayout());
    bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(mutter->busAddress(), QString("mutter-test-%1").arg(++connections)));
    ASSERT_TRUE(bus->isConnected());
    std::string why;
    auto opened = MutterDisplays::open(*bus, {}, clock, &why);
    ASSERT_TRUE(opened) << why;
    world = std::make_unique<MutterDisplays>(std::move(*opened));
  }
  void TearDown() override {
    world.reset();
    if (bus) QDBusConnection::disconnectFromBus(bus->name());
  }

  // The display on this connector, by the list's own id.
  DisplayID idOf(const char* connector) const {
    const auto screen = world->repository->snapshot();
    return screen ? screen->id(connector).value_or(0) : 0;
  }
  MutterStateReading readBack() const {
    const auto state = mutter->readBack();
    EXPECT_TRUE(state);
    return state.value_or(MutterStateReading{});
  }

  static inline std::unique_ptr<HeadlessMutter> mutter;
  static inline int connections = 0;
  SystemClock clock;
  std::unique_ptr<QDBusConnection> bus;
  std::unique_ptr<MutterDisplays> world;
};

TEST_F(MutterDisplaysTest, ListsEveryMonitorWithItsModesAtEveryOfferedScale) {
  const auto displays = world->repository->displays();
  ASSERT_EQ(displays.size(), 3u);
  EXPECT_EQ(world->description(), "GNOME Wayland, 3 monitors");
  std::set<DisplayID> ids;
  std::set<std::string> keys;
  for (const auto& display : displays) {
    ids.insert(display.id());
    keys.insert(world->repository->hardwareKey(display.id()));
    ASSERT_TRUE(display.currentMode());
    EXPECT_FALSE(display.currentMode()->isHiDPI());
  }
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_EQ(keys.size(), 3u) << "each virtual monitor keeps its own key";
  const auto first = world->repository->modes(idOf("Meta-0"));
  ASSERT_EQ(first.size(), 2u);  // 1920x1080 at scale 1 and 2
  EXPECT_EQ(first[0].width, 1920);
  EXPECT_EQ(first[1].width, 960);
  EXPECT_EQ(first[1].pixelWidth, 1920);
  EXPECT_TRUE(first[1].isHiDPI());
  EXPECT_EQ(world->repository->modes(idOf("Meta-2")).size(), 1u);
  EXPECT_EQ(world->control->mainDisplay(), idOf("Meta-0"));
  EXPECT_TRUE(world->control->isSupported());
}

TEST_F(MutterDisplaysTest, TheHiDPIFormOfAModeSetsTheScaleAndBack) {
  const auto display = idOf("Meta-1");
  const auto modes = world->repository->modes(display);
  ASSERT_EQ(modes.size(), 2u);
  world->repository->apply(modes[1], display);
  EXPECT_EQ(readBack().logicalHolding("Meta-1")->scale, 2.0);
  EXPECT_TRUE(world->repository->displays()[1].currentMode()->isHiDPI());
  world->repository->apply(modes[0], display);
  const auto back = readBack();
  EXPECT_EQ(back.logicalHolding("Meta-1")->scale, 1.0);
  EXPECT_EQ(back.logicalHolding("Meta-0")->scale, 1.0) << "only the asked display changed";
  EXPECT_EQ(back.logicalHolding("Meta-2")->x, 3840);
}

TEST_F(MutterDisplaysTest, MovesDisplaysAndTheOneAtTheOriginBecomesTheMainOne) {
  // The third below the first, then the second left of the first: the second is the main one.
  world->arrangement->apply({{idOf("Meta-2"), {0, 1080}}}, true);
  auto state = readBack();
  EXPECT_EQ(state.logicalHolding("Meta-2")->x, 0);
  EXPECT_EQ(state.logicalHolding("Meta-2")->y, 1080);
  world->arrangement->apply({{idOf("Meta-1"), {0, 0}}, {idOf("Meta-0"), {1920, 0}}}, false);
  state = readBack();
  EXPECT_TRUE(state.logicalHolding("Meta-1")->primary);
  EXPECT_EQ(state.logicalHolding("Meta-0")->x, 1920);
  EXPECT_EQ(world->control->mainDisplay(), idOf("Meta-1"));
  const auto placements = world->arrangement->placements();
  ASSERT_EQ(placements.size(), 3u);
  for (const auto& placement : placements) {
    if (placement.id == idOf("Meta-0")) {
      EXPECT_EQ(placement.frame.origin.x, 1920);
    }
  }
}

TEST_F(MutterDisplaysTest, RefusalsOnlyMutterGivesReachTheErrors) {
  // Not touching: Mutter refuses, the layout stays.
  try {
    world->arrangement->apply({{idOf("Meta-2"), {5000, 3000}}}, true);
    ADD_FAILURE() << "a layout of monitors apart was taken";
  } catch (const DisplayArrangementError& error) {
    EXPECT_EQ(error.code(), MutterStatus::refused);
  }
  EXPECT_EQ(readBack().logicalHolding("Meta-2")->x, 3840);
  // Mirroring monitors without a common size: Mutter refuses.
  try {
    world->arrangement->setMirror(idOf("Meta-2"), idOf("Meta-0"));
    ADD_FAILURE() << "a mirror of different sizes was taken";
  } catch (const DisplayArrangementError& error) {
    EXPECT_EQ(error.code(), MutterStatus::refused);
  }
  EXPECT_EQ(readBack().logicalMonitors.size(), 3u);
  // A mode the display does not offer.
  DisplayMode unknown{MutterDisplayRepository::modeID(7, 0), 800, 600, 800, 600, 60, true};
  EXPECT_THROW(world->repository->apply(unknown, idOf("Meta-0")), DisplayModeError);
  // A scale Mutter does not offer, and a stale serial, straight to Mutter.
  const auto state = world->config->readNow();
  ASSERT_TRUE(state);
  auto config = configOf(*state);
  config[2].scale = 2;
  auto refusal = world->config->applyConfig(*state, config, MutterDisplayConfig::Method::temporary);
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->find("Scale 2 not valid"), std::string::npos) << *refusal;
  auto old = *state;
  old.serial -= 1;
  bool stale = false;
  refusal = world->config->applyConfig(old, configOf(*state), MutterDisplayConfig::Method::temporary, &stale);
  ASSERT_TRUE(refusal);
  EXPECT_TRUE(stale) << *refusal;
  EXPECT_EQ(readBack().logicalHolding("Meta-2")->scale, 1.0);
}

TEST_F(MutterDisplaysTest, MirrorsTwoMonitorsOfOneSizeAndStops) {
  world->arrangement->setMirror(idOf("Meta-1"), idOf("Meta-0"));
  auto state = readBack();
  ASSERT_EQ(state.logicalMonitors.size(), 2u);
  EXPECT_EQ(state.logicalHolding("Meta-1"), state.logicalHolding("Meta-0"));
  EXPECT_EQ(state.logicalHolding("Meta-2")->x, 1920) << "the gap the mirror left closed";
  const auto placements = world->arrangement->placements();
  const auto mirror = std::find_if(placements.begin(), placements.end(), [&](const auto& p) { return p.id == idOf("Meta-1"); });
  ASSERT_NE(mirror, placements.end());
  EXPECT_EQ(mirror->mirrorOf, idOf("Meta-0"));
  world->arrangement->setMirror(idOf("Meta-1"), std::nullopt);
  state = readBack();
  ASSERT_EQ(state.logicalMonitors.size(), 3u);
  EXPECT_EQ(state.logicalHolding("Meta-1")->x, 3200) << "right of the others";
}

TEST_F(MutterDisplaysTest, RotatesTheWayRandRDoesAndMovesTheNeighbourAlong) {
  ASSERT_TRUE(world->rotation->isSupported(idOf("Meta-1")));
  world->rotation->setRotation(90, idOf("Meta-1"));
  auto state = readBack();
  EXPECT_EQ(state.logicalHolding("Meta-1")->transform, 1u);
  EXPECT_EQ(state.logicalHolding("Meta-2")->x, 1920 + 1080);
  EXPECT_EQ(world->rotation->rotation(idOf("Meta-1")), 90);
  world->rotation->setRotation(0, idOf("Meta-1"));
  state = readBack();
  EXPECT_EQ(state.logicalHolding("Meta-1")->transform, 0u);
  EXPECT_EQ(state.logicalHolding("Meta-2")->x, 3840);
  EXPECT_THROW(world->rotation->setRotation(45, idOf("Meta-1")), DisplayRotationError);
}

TEST_F(MutterDisplaysTest, SwitchesADisplayOffAndBackAsItWas) {
  const auto second = idOf("Meta-1");
  world->repository->apply(world->repository->modes(second)[1], second);  // scale 2
  world->control->setEnabled(false, second);
  auto state = readBack();
  EXPECT_EQ(state.logicalHolding("Meta-1"), nullptr);
  EXPECT_EQ(state.logicalHolding("Meta-2")->x, 1920);
  EXPECT_TRUE(pumpUntil([&] { return world->repository->displays().size() == 2; }));
  world->control->setEnabled(true, second);
  state = readBack();
  ASSERT_NE(state.logicalHolding("Meta-1"), nullptr);
  EXPECT_EQ(state.logicalHolding("Meta-1")->scale, 2.0);
  EXPECT_EQ(state.logicalHolding("Meta-1")->x, 3200);
  // The last display never goes off.
  world->control->setEnabled(false, idOf("Meta-1"));
  world->control->setEnabled(false, idOf("Meta-2"));
  EXPECT_THROW(world->control->setEnabled(false, idOf("Meta-0")), DisplayConnectionError);
  EXPECT_EQ(readBack().logicalMonitors.size(), 1u);
}

TEST_F(MutterDisplaysTest, AChangeMadeElsewhereIsOneChangeEventAndNothingIsApplied) {
  auto changes = world->repository->changes();
  const auto sent = world->config->applied();
  // Another client (GNOME Settings, say) moves the third monitor below the first.
  const auto state = readBack();
  ASSERT_TRUE(mutter->applyConfig(state.serial, 1,
                                  "[(0, 0, 1.0, 0, true, [('Meta-0', '1920x1080@60.000', @a{sv} {})]),"
                                  " (1920, 0, 1.0, 0, false, [('Meta-1', '1920x1080@60.000', @a{sv} {})]),"
                                  " (0, 1080, 1.0, 0, false, [('Meta-2', '1280x1024@60.000', @a{sv} {})])]")
                  .ok);
  ASSERT_TRUE(pumpUntil([&] {
    const auto placements = world->arrangement->placements();
    return std::any_of(placements.begin(), placements.end(), [](const auto& p) { return p.frame.origin.y == 1080; });
  }));
  EXPECT_TRUE(pumpUntil([&] { return changes.hasPending(); }));
  EXPECT_EQ(world->config->applied(), sent) << "nothing of ours went to Mutter";
}

// The models of the desk page over the services: a drag dropped beside the others puts the
// monitor there, the main display follows the user's choice, and a rotation the user does not
// keep is turned back when its countdown runs out.
TEST_F(MutterDisplaysTest, TheDesksDragMainDisplayAndMirroringReachMutter) {
  MemorySettingsStore defaults(PropertyDictionary{});
  VirtualClock time;
  ArrangementModel desk(*world->arrangement, defaults, time);
  desk.reload();
  ASSERT_EQ(desk.placements().size(), 3u);
  // Dropped just below the first monitor, a little off: it snaps flush beneath it.
  desk.drop(idOf("Meta-2"), Point{0, 1090});
  auto state = readBack();
  EXPECT_EQ(state.logicalHolding("Meta-2")->x, 0);
  EXPECT_EQ(state.logicalHolding("Meta-2")->y, 1080);
  desk.reload();
  desk.makeMain(idOf("Meta-1"));
  EXPECT_TRUE(readBack().logicalHolding("Meta-1")->primary);
  desk.reload();
  desk.mirror(idOf("Meta-0"), idOf("Meta-1"));
  state = readBack();
  EXPECT_EQ(state.logicalHolding("Meta-0"), state.logicalHolding("Meta-1"));
}

// A rotation on its countdown is Mutter's for this session only ("temporary"), and so is its
// going back when the countdown ends: Mutter's monitors.xml never holds a rotation the user did
// not keep. Kept, the configuration goes out again as "persistent", and monitors.xml holds it.
TEST_F(MutterDisplaysTest, ARotationOnItsCountdownTurnsBackUnlessKeptAndMutterKeepsOnlyAKeptOne) {
  QFile::remove(mutter->monitorsFile());
  ApplyMonitorsConfigWatch sent(mutter->busAddress());
  ASSERT_TRUE(sent.isWatching());
  VirtualClock time;
  RotationModel rotation(*world->rotation, time);
  rotation.displaysChanged({idOf("Meta-0"), idOf("Meta-1"), idOf("Meta-2")});
  rotation.rotate(idOf("Meta-2"), 270, /*confirmed=*/false);
  EXPECT_EQ(readBack().logicalHolding("Meta-2")->transform, 3u);
  EXPECT_EQ(sent.methods(1), (QList<unsigned>{1})) << "held for the session only";
  ASSERT_TRUE(rotation.pending());
  for (int second = 0; second < 20 && rotation.pending(); ++second) time.advance(std::chrono::seconds(1));
  EXPECT_FALSE(rotation.pending());
  EXPECT_EQ(readBack().logicalHolding("Meta-2")->transform, 0u);
  EXPECT_EQ(sent.methods(2), (QList<unsigned>{1, 1})) << sent.text().toStdString();
  EXPECT_EQ(HeadlessMutter::keptRotation(mutter->monitorsXml(), "Meta-2"), "") << mutter->monitorsXml().toStdString();

  // Kept after a few seconds.
  rotation.rotate(idOf("Meta-1"), 90, /*confirmed=*/false);
  EXPECT_EQ(readBack().logicalHolding("Meta-1")->transform, 1u);
  time.advance(std::chrono::seconds(5));
  rotation.keep();
  EXPECT_EQ(sent.methods(4), (QList<unsigned>{1, 1, 1, 2})) << sent.text().toStdString();
  // Mutter writes the file on its own time after it answered.
  EXPECT_TRUE(pumpUntil([&] { return HeadlessMutter::keptRotation(mutter->monitorsXml(), "Meta-1") == "left"; },
                        60'000))
      << mutter->monitorsXml().toStdString();
  const auto state = readBack();
  EXPECT_EQ(state.logicalHolding("Meta-1")->transform, 1u);
  EXPECT_EQ(state.logicalHolding("Meta-2")->x, 1920 + 1080) << "the same configuration, kept";
  time.advance(std::chrono::seconds(20));
  EXPECT_EQ(readBack().logicalHolding("Meta-1")->transform, 1u) << "a kept rotation stays";
  // Back to no rotation for the next test, kept too.
  rotation.rotate(idOf("Meta-1"), 0, /*confirmed=*/true);
  EXPECT_TRUE(pumpUntil([&] { return HeadlessMutter::keptRotation(mutter->monitorsXml(), "Meta-1").isEmpty(); },
                        60'000));
}

// A change of ours is told on the next turn, without waiting for Mutter's signal to settle, so
// that what asks next (a command right after) sees it; the signal's settling is timed on a clock
// that does not move here.
TEST_F(MutterDisplaysTest, AChangeOfOursIsToldOnTheNextTurn) {
  VirtualClock time;
  auto own = MutterDisplays::open(*bus, {}, time);
  ASSERT_TRUE(own);
  world.reset();
  auto changes = own->repository->changes();
  const auto screen = own->repository->snapshot();
  const auto second = screen->id("Meta-1").value_or(0);
  own->repository->apply(own->repository->modes(second)[1], second);
  EXPECT_FALSE(changes.hasPending()) << "not before the answer goes out";
  time.runDue();
  EXPECT_TRUE(changes.hasPending());
  EXPECT_TRUE(own->repository->displays()[1].currentMode()->isHiDPI());
}

}  // namespace
}  // namespace tarnivox::testing
