// KWin's outputs through the services, against a headless KWin of the suite's own; every effect is
// read back with `kscreen-doctor -o`.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <filesystem>
#include <memory>
#include <optional>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Display/DisplayModeError.hpp"
#include "Entities/Rotation/DisplayRotation.hpp"
#include "Entities/Services/Time/SystemClock.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Linux/Common/OutputIdentity.hpp"
#include "Linux/KWin/KWinDisplays.hpp"
#include "Linux/KWin/KWinNightColor.hpp"
#include "Support/PrivateBus.hpp"
#include "Support/TempDir.hpp"
#include "Support/HeadlessKWin.hpp"
#include "Support/RunTask.hpp"

namespace tarnivox {
namespace {

using testing::HeadlessKWin;

bool waitUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(60000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

QCoro::Task<void> nextChange(EventStream<std::monostate>& stream) { co_await stream.next(); }

class KWinDisplaysTest : public testing::WithHeadlessKWin<> {
 protected:
  void SetUp() override {
    WithHeadlessKWin::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Each test starts from the outputs as KWin made them.
    ASSERT_TRUE(kwin->reset());
    std::string why;
    world = KWinDisplays::open(kwin->socket().toStdString(), clock, &why);
    ASSERT_TRUE(world) << why;
  }

  DisplayID idOf(const char* name) const {
    for (const auto& display : world->repository->displays())
      if (display.systemName() == name) return display.id();
    return 0;
  }
  std::optional<DisplayMode> modeOf(DisplayID display, std::int64_t points, std::int64_t pixels) const {
    for (const auto& mode : world->repository->modes(display))
      if (mode.width == points && mode.pixelWidth == pixels) return mode;
    return std::nullopt;
  }

  SystemClock clock;
  std::optional<KWinDisplays> world;
};

TEST_F(KWinDisplaysTest, ListsBothOutputsWithTheIdsAndPlacesKScreenShows) {
  EXPECT_EQ(world->description(), "KDE Wayland, 2 outputs");
  const auto displays = world->repository->displays();
  ASSERT_EQ(displays.size(), 2u);
  const auto listed = kwin->outputs();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  DisplayIDs ids;
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& shown = (*listed)[i];
    SCOPED_TRACE(shown.name.toStdString());
    // The virtual outputs send no EDID: the id, key and name come from the output's name alone.
    EXPECT_EQ(displays[i].id(), ids.idFor(shown.name.toStdString(), {}));
    EXPECT_EQ(displays[i].name(), shown.name.toStdString());
    EXPECT_EQ(world->repository->hardwareKey(displays[i].id()),
              hardwareKeyOf(outputIdentityOf(shown.name.toStdString(), {})));
    ASSERT_TRUE(displays[i].currentMode());
    EXPECT_EQ(displays[i].currentMode()->pixelWidth, 1920);
    EXPECT_EQ(displays[i].currentMode()->width, 1920);
    EXPECT_NEAR(displays[i].currentMode()->refreshRate, 60, 0.5);
    EXPECT_EQ(shown.currentMode, "1920x1080@60");
  }
  // Frames relative to the main display (priority 1).
  const auto places = world->arrangement->placements();
  ASSERT_EQ(places.size(), 2u);
  EXPECT_TRUE(places[0].isMain);
  EXPECT_EQ(places[0].frame, Rect(0, 0, 1920, 1080));
  EXPECT_EQ(places[1].frame, Rect(1920, 0, 1920, 1080));
  EXPECT_EQ(world->control->mainDisplay(), idOf("Virtual-0"));
}

TEST_F(KWinDisplaysTest, EachChangeIsAppliedAndKScreenShowsIt) {
  const auto first = idOf("Virtual-0"), second = idOf("Virtual-1");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  struct Step {
    const char* name;
    std::function<void()> change;
    std::function<bool(const HeadlessKWin::Output& first, const HeadlessKWin::Output& second)> shown;
  };
  const std::vector<Step> steps{
      {"below the main display", [&] { world->arrangement->apply({{second, {0, 1080}}}); },
       [](const auto&, const auto& b) { return b.x == 0 && b.y == 1080; }},
      {"scale 1.25: a HiDPI mode of 1536 points",
       [&] {
         const auto mode = modeOf(second, 1536, 1920);
         ASSERT_TRUE(mode);
         EXPECT_TRUE(mode->isHiDPI());
         world->repository->apply(*mode, second);
       },
       [](const auto&, const auto& b) { return std::abs(b.scale - 1.25) < 1e-3 && b.width == 1536 && b.height == 864; }},
      {"back to scale 1", [&] { world->repository->apply(*modeOf(second, 1920, 1920), second); },
       [](const auto&, const auto& b) { return b.scale == 1 && b.width == 1920; }},
      {"a quarter turn, as X's left", [&] { world->rotation->setRotation(90, second); },
       [](const auto&, const auto& b) { return b.rotation == 2 && b.width == 1080 && b.height == 1920; }},
      {"turned back", [&] { world->rotation->setRotation(0, second); },
       [](const auto&, const auto& b) { return b.rotation == 1; }},
      {"switched off", [&] { world->control->setEnabled(false, second); },
       [](const auto&, const auto& b) { return !b.enabled; }},
      {"switched on", [&] { world->control->setEnabled(true, second); },
       [](const auto&, const auto& b) { return b.enabled; }},
      {"the main display: the one moved to the main display's origin",
       [&] { world->arrangement->apply({{second, {0, 0}}, {first, {1920, 0}}}); },
       [](const auto& a, const auto& b) { return b.priority == 1 && a.priority == 2 && b.x == 0 && a.x == 1920; }},
  };
  for (const auto& [name, change, shown] : steps) {
    SCOPED_TRACE(name);
    ASSERT_NO_THROW(change());
    const auto a = kwin->output("Virtual-0"), b = kwin->output("Virtual-1");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(shown(*a, *b)) << kwin->kscreenDoctor({"-o"}).value_or("").toStdString();
  }
  // The list follows: the second display is now the main one, turned back, at scale 1.
  EXPECT_EQ(world->control->mainDisplay(), second);
  EXPECT_EQ(world->rotation->rotation(second), 0);
  EXPECT_EQ(world->repository->displays().front().id(), second);
}

TEST_F(KWinDisplaysTest, RefusalsReachTheCallerAndChangeNothing) {
  const auto first = idOf("Virtual-0"), second = idOf("Virtual-1");
  // A mode the output does not have never reaches KWin.
  DisplayMode missing{99 * kwin::scaleSlots, 1024, 768, 1024, 768, 60, true};
  EXPECT_THROW(world->repository->apply(missing, first), DisplayModeError);
  // The last display on is not switched off.
  ASSERT_NO_THROW(world->control->setEnabled(false, second));
  EXPECT_THROW(world->control->setEnabled(false, first), DisplayConnectionError);
  ASSERT_NO_THROW(world->control->setEnabled(true, second));
  // KWin's own refusal: a configuration that switches every output off fails as a whole.
  const auto outputs = world->outputs->outputs();
  ASSERT_EQ(outputs.size(), 2u);
  const auto outcome = world->outputs->apply(
      {KWinRequest::enable(outputs[0].global, false), KWinRequest::enable(outputs[1].global, false)});
  EXPECT_EQ(outcome, KWinOutputs::Outcome::failed);
  // Through the repository the refusal is the caller's status and an error in the log.
  ScopedLogCapture log;
  EXPECT_EQ(world->repository->applyConfiguration(
                {KWinRequest::enable(outputs[0].global, false), KWinRequest::enable(outputs[1].global, false)},
                "Everything off"),
            std::optional<std::int32_t>(kwinFailed));
  EXPECT_EQ(log.messages("KWin"), std::vector<std::string>{"Everything off: failed, KWin refused it (status 1)"});
  const auto after = kwin->outputs();
  ASSERT_TRUE(after);
  for (const auto& output : *after) EXPECT_TRUE(output.enabled) << output.name.toStdString();
  // This KWin (device version 2, configuration 3) neither tells nor sets mirroring: refused with
  // the unavailable status, nothing sent, and a configuration that carries it is refused before
  // it is sent. The devices' uuids, which a mirror would name its source by, are read all the same.
  ASSERT_LT(world->outputs->managementVersion(), kwin::mirrorVersion) << "a KWin that mirrors: test it here";
  ASSERT_LT(world->outputs->deviceVersion(), kwin::mirrorVersion);
  EXPECT_GE(world->outputs->deviceVersion(), 2u);
  const auto applied = world->outputs->configurationsApplied();
  try {
    world->arrangement->setMirror(second, first);
    ADD_FAILURE() << "mirrored without the protocol's mirroring";
  } catch (const DisplayArrangementError& error) {
    EXPECT_EQ(error.code(), std::optional<std::int32_t>(kwinUnsupported));
  }
  EXPECT_NO_THROW(world->arrangement->setMirror(second, std::nullopt));
  const auto devices = world->outputs->outputs();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_FALSE(devices[0].uuid.empty());
  EXPECT_NE(devices[0].uuid, devices[1].uuid);
  EXPECT_EQ(world->outputs->apply({KWinRequest::replicate(devices[1].global, devices[0].uuid)}),
            KWinOutputs::Outcome::unsupported);
  EXPECT_EQ(world->outputs->configurationsApplied(), applied);
  for (const auto& placement : world->arrangement->placements()) EXPECT_FALSE(placement.mirrors());
  const auto untouched = kwin->outputs();
  ASSERT_TRUE(untouched);
  ASSERT_EQ(untouched->size(), 2u);
  EXPECT_TRUE((*untouched)[0].enabled && (*untouched)[1].enabled);
  EXPECT_NE((*untouched)[0].x, (*untouched)[1].x) << "the second shows its own place, not the first's";
}

TEST_F(KWinDisplaysTest, AnOutsideChangeIsOneChangeEvent) {
  auto stream = world->repository->changes();
  ASSERT_TRUE(kwin->kscreenDoctor({"output.Virtual-1.position.1920,200"}));
  ASSERT_TRUE(waitUntil([&] { return stream.hasPending(); }));
  testing::runTask(nextChange(stream));
  const auto places = world->arrangement->placements();
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[1].frame.origin, (Point{1920, 200}));
  // Settled: nothing more comes for that one change.
  QDeadlineTimer quiet(2 * std::chrono::duration_cast<std::chrono::milliseconds>(KWinDisplayRepository::longestBurst).count());
  while (!quiet.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(stream.hasPending());
}

// The list's own changes are told on the next turn, not after the compositor's quiet time: a
// command that follows at once (scale 1.25 and straight back) must find the list as it is now.
// Each change is told once; the clock never moves.
TEST_F(KWinDisplaysTest, AnOwnChangeIsToldOnTheNextTurnWithoutWaitingForQuiet) {
  VirtualClock still;
  std::string why;
  auto own = KWinDisplays::open(kwin->socket().toStdString(), still, &why);
  ASSERT_TRUE(own) << why;
  const auto told = [&](EventStream<std::monostate>& stream) {
    return waitUntil([&] {
      still.runDue();
      return stream.hasPending();
    });
  };
  DisplayID second = 0;
  for (const auto& display : own->repository->displays())
    if (display.systemName() == "Virtual-1") second = display.id();
  ASSERT_NE(second, 0u);
  for (const std::int64_t points : {1536, 1920}) {
    SCOPED_TRACE(points);
    auto stream = own->repository->changes();
    std::optional<DisplayMode> mode;
    for (const auto& known : own->repository->modes(second))
      if (known.width == points && known.pixelWidth == 1920) mode = known;
    ASSERT_TRUE(mode);
    ASSERT_NO_THROW(own->repository->apply(*mode, second));
    ASSERT_TRUE(told(stream));
    testing::runTask(nextChange(stream));
  }
}

// Asking for what the outputs already show sends no configuration, and the virtual outputs, which
// offer neither overscan nor an RGB range, show the signal format as unavailable.
TEST_F(KWinDisplaysTest, NothingIsSentThatChangesNothingAndWhatTheOutputLacksIsUnavailable) {
  const auto first = idOf("Virtual-0"), second = idOf("Virtual-1");
  const auto current = world->repository->displays().front().currentMode();
  ASSERT_TRUE(current);
  world->repository->apply(*current, first);
  world->rotation->setRotation(0, second);
  world->arrangement->apply({{second, {1920, 0}}});
  world->control->setEnabled(true, second);
  EXPECT_EQ(world->outputs->configurationsApplied(), 0u);

  EXPECT_TRUE(world->signalFormat->colorModes(first).empty());
  EXPECT_FALSE(world->signalFormat->currentColorMode(first));
  EXPECT_FALSE(world->signalFormat->underscan(first));
  EXPECT_THROW(world->signalFormat->setUnderscan(10, first), SignalFormatError);
  EXPECT_THROW(world->signalFormat->setColorMode(KWinSignalFormat::rgbMode(kwin::RgbRange::limited), first),
               SignalFormatError);
  const auto shown = kwin->output("Virtual-0");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->overscan, 0);
  EXPECT_EQ(shown->rgbRange, "unknown");

  // Nor HDR, which this KWin does not describe at all (device version 2, configuration 3): the
  // switch is unavailable, and a configuration that carries it is refused before it is sent, the
  // connection still usable after.
  EXPECT_FALSE(world->control->supportsHDR(first));
  EXPECT_FALSE(world->control->isHDREnabled(first));
  try {
    world->control->setHDR(true, first);
    ADD_FAILURE() << "HDR switched on an output without it";
  } catch (const DisplayConnectionError& error) {
    EXPECT_EQ(error.errorCase(), DisplayConnectionErrorCase::unsupported);
  }
  ASSERT_LT(world->outputs->managementVersion(), kwin::hdrManagementVersion) << "a KWin with HDR: test it here";
  const auto global = world->outputs->outputs().front().global;
  EXPECT_EQ(world->outputs->apply({KWinRequest::hdr(global, true)}), KWinOutputs::Outcome::unsupported);
  EXPECT_EQ(world->outputs->configurationsApplied(), 0u);
  world->arrangement->apply({{second, {0, 1080}}});
  const auto below = kwin->output("Virtual-1");
  ASSERT_TRUE(below);
  EXPECT_EQ(below->x, 0);
  EXPECT_EQ(below->y, 1080);
}

// Night colour through KWin's own colour temperature: warmed, held, and given back; a run that
// ended without giving it back has it given back at the next start.
TEST_F(KWinDisplaysTest, NightColourWarmsTheScreensThroughKWinAndGivesThemBack) {
  testing::TempDir runtime;
  const auto folder = std::filesystem::path(runtime.path().toStdString());
  const auto temperature = [&] { return kwin->colourTemperature().value_or(0); };
  ASSERT_EQ(temperature(), 6500u);
  const double strength = (6500.0 - 3000.0) / (6500.0 - 1900.0);
  EXPECT_EQ(KWinNightColor::temperature(strength), 3000u);
  {
    KWinNightColor night(kwin->busAddress(), folder);
    ASSERT_TRUE(night.nightShift());
    EXPECT_FALSE(night.nightShift()->isOn);
    EXPECT_FALSE(night.trueTone());
    EXPECT_FALSE(night.grayscale());
    ASSERT_TRUE(night.setNightShiftStrength(strength));
    ASSERT_TRUE(night.setNightShift(true));
    EXPECT_TRUE(waitUntil([&] { return temperature() == 3000; })) << temperature();
    EXPECT_TRUE(night.nightShift()->isOn);
    // The quit gives it back.
    night.restore();
    EXPECT_FALSE(night.nightShift()->isOn);
    EXPECT_TRUE(waitUntil([&] { return temperature() == 6500; })) << temperature();
    EXPECT_FALSE(std::filesystem::exists(folder / "kwin-night-colour"));
    // Left on, as a crash would leave it.
    ASSERT_TRUE(night.setNightShift(true));
    EXPECT_TRUE(waitUntil([&] { return temperature() == 3000; })) << temperature();
  }
  EXPECT_TRUE(std::filesystem::exists(folder / "kwin-night-colour"));
  {
    KWinNightColor next(kwin->busAddress(), folder);
    EXPECT_TRUE(waitUntil([&] { return temperature() == 6500; })) << temperature();
    EXPECT_FALSE(std::filesystem::exists(folder / "kwin-night-colour"));
    EXPECT_FALSE(next.nightShift()->isOn);
  }
}

// Without KWin on the bus the calls are refused once, and night colour then reads as absent.
TEST(KWinNightColorWithoutKWin, ARefusalMakesItAbsent) {
  testing::PrivateBus bus;
  if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon for a private bus";
  testing::TempDir runtime;
  KWinNightColor night(bus.address(), runtime.path().toStdString());
  ASSERT_TRUE(night.setNightShift(true));
  EXPECT_TRUE(waitUntil([&] { return !night.nightShift(); }));
  EXPECT_FALSE(night.setNightShift(false));
}

}  // namespace
}  // namespace tarnivox
