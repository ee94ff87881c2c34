/*
 * Replays sequences of display passes and checks when a trigger display's arrival should start the
 * studio. The tracker remembers what the previous pass saw, so the order of calls and the clock
 * matter: the first pass counts as launch, and later ones react to changes. A display that leaves
 * while the studio is off is recorded in left, and a quick return then does not start it.
 */
#include "Entities/Studio/StudioAutoStartTracker.hpp"

#include <gtest/gtest.h>

#include "StudioTestSupport.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using Decision = StudioAutoStartTracker::Decision;

// Point sizes stay at their defaults. Conditions still tell the modes below apart, so they judge
// by pixel size.
DisplayMode pixelMode(std::int64_t pixelWidth, std::int64_t pixelHeight) {
  DisplayMode m;
  m.pixelWidth = pixelWidth;
  m.pixelHeight = pixelHeight;
  return m;
}

const DisplayIdentity kBuiltIn{"1552-41011-0", "Color LCD", true};
using studio_test::kWide;
const DisplayIdentity kOther{"4268-8000-7", "Other", false};
const DisplayMode kUltra = pixelMode(5120, 1440);
const DisplayMode kNarrow = pixelMode(1920, 1080);

// Feeds display passes to one tracker on a running clock.
class TrackerTest : public ::testing::Test {
 protected:
  TrackerTest() {
    settings.isEnabled = true;
    settings.triggers = {StudioAutoStart::Trigger(kWide, {})};
  }

  // Modes are matched to displays by index. Settings and time are read afresh on each call, so a
  // test can change either between passes.
  std::optional<Decision> pass(std::vector<DisplayIdentity> current, std::vector<std::optional<DisplayMode>> modes,
                               bool isActive = false) {
    return tracker.update(settings, current, modes, isActive, now);
  }
  std::optional<Decision> builtInOnly(bool isActive = false) { return pass({kBuiltIn}, {kNarrow}, isActive); }
  std::optional<Decision> withWide(std::optional<DisplayMode> wideMode = kUltra, bool isActive = false) {
    return pass({kBuiltIn, kWide}, {kNarrow, wideMode}, isActive);
  }

  StudioAutoStart settings;
  StudioAutoStartTracker tracker;
  Instant now = Instant{} + 1000s;
};

TEST_F(TrackerTest, LaunchPassStartsOnAPresentTrigger) {
  // The decision carries the index in the current display list, not in the trigger list: the wide
  // display is at 1, its trigger at 0.
  EXPECT_EQ(withWide(), Decision::start(1));
  EXPECT_EQ(withWide(), std::nullopt);  // present before: nothing new
}

TEST_F(TrackerTest, LaunchPassWhileActive) { EXPECT_EQ(withWide(kUltra, true), Decision::alreadyActive()); }

TEST_F(TrackerTest, LaunchPassWithoutAtLaunch) {
  settings.atLaunch = false;
  EXPECT_EQ(withWide(), std::nullopt);
  // The first pass still noted the display as present, so the second does not see it as an
  // arrival.
  EXPECT_EQ(withWide(), std::nullopt);
  EXPECT_TRUE(tracker.left.empty());
}

TEST_F(TrackerTest, ReconnectWhileStudioWasOn) {
  builtInOnly();
  withWide();
  now += 1s;
  // The studio is active in the pass where the display disappears, so its return after 3 s is free
  // to start it again.
  builtInOnly(true);
  now += 3s;
  EXPECT_EQ(withWide(), Decision::start(1));
}

TEST_F(TrackerTest, FlapWhileStudioWasOffLeavesItOff) {
  builtInOnly();
  withWide(kUltra, true);  // a start is pending
  // The isActive value of this departure pass is what counts, not the true value of the pass
  // before.
  builtInOnly();
  now += 3s;
  EXPECT_EQ(withWide(), Decision::wasOffBeforeReconnect());
  EXPECT_TRUE(tracker.left.empty());
}

TEST_F(TrackerTest, ReconnectAfterTheFlapWindowStarts) {
  builtInOnly();
  withWide(kUltra, true);
  builtInOnly();
  // The same sequence that was held back after 3 s starts after 10 s, so the flap window ends
  // somewhere between.
  now += 10s;
  EXPECT_EQ(withWide(), Decision::start(1));
}

TEST_F(TrackerTest, SwitchingIntoAnAcceptedModeStarts) {
  // 5120x1440 is exactly 32:9 (5120 * 9 = 1440 * 32), so the limit itself is accepted. 1920x1080
  // falls short.
  settings.triggers = {StudioAutoStart::Trigger(kWide, {ModeCondition::aspectAtLeast(32, 9)})};
  withWide(kNarrow);
  now += 1s;
  EXPECT_EQ(withWide(kUltra), Decision::start(1));
  // Out of the mode and back within 3 s, studio off: no flap record, because it stayed online.
  now += 1s;
  EXPECT_EQ(withWide(kNarrow, true), std::nullopt);
  EXPECT_TRUE(tracker.left.empty());
  now += 2s;
  EXPECT_EQ(withWide(kUltra), Decision::start(1));
}

TEST_F(TrackerTest, ConditionsNeedAMode) {
  settings.triggers = {StudioAutoStart::Trigger(kWide, {ModeCondition::aspectAtLeast(32, 9)})};
  EXPECT_EQ(withWide(std::nullopt), std::nullopt);
  // The wide display's index has no entry in the mode list.
  tracker = {};
  // A missing entry acts like an unknown mode. The fresh tracker makes this a launch pass again,
  // so earlier presence cannot explain the silence.
  EXPECT_EQ(pass({kBuiltIn, kWide}, {kNarrow}), std::nullopt);
}

TEST_F(TrackerTest, AmbiguousDisplaysTriggerNothing) {
  // Same identity as kWide, so the trigger cannot tell which of the two displays is meant.
  const DisplayIdentity twin{"7789-30000-1", "Wide", false};
  EXPECT_EQ(pass({kWide, twin}, {kUltra, kUltra}), std::nullopt);
}

TEST_F(TrackerTest, SecondTriggerStartsWhenTheFirstFlapped) {
  settings.triggers = {StudioAutoStart::Trigger(kWide, {}), StudioAutoStart::Trigger(kOther, {})};
  settings.isEnabled = true;
  pass({kBuiltIn, kWide}, {kNarrow, kUltra});  // launch: start on the wide display
  pass({kBuiltIn}, {kNarrow});                 // it leaves while the studio is off
  now += 2s;
  // The wide display at index 2 is held back as a flap after 2 s, but the search goes on to the
  // next trigger, whose display is at index 1.
  EXPECT_EQ(pass({kBuiltIn, kOther, kWide}, {kNarrow, kNarrow, kUltra}), Decision::start(1));
}

TEST_F(TrackerTest, AutoStartOffConsumesTheRecordAnyway) {
  builtInOnly();
  withWide();
  builtInOnly();
  ASSERT_EQ(tracker.left.size(), 1u);
  settings.isEnabled = false;
  now += 3s;
  // Returning uses up the departure record even with auto-start disabled, so no stale record is
  // left behind.
  EXPECT_EQ(withWide(), std::nullopt);
  EXPECT_TRUE(tracker.left.empty());
}

}  // namespace
}  // namespace tarnivox
