/*
 * Tests timing curves and the values that follow them on a virtual clock, so no test waits for
 * real time. Where a value runs, the test makes the clock, puts ScopedAnimationClock over it and
 * then starts the motion; after that, frames come from clock.advance. Frame callbacks count the
 * redraws, and a pendingCount of zero shows that nothing is left scheduled. The last fixture runs
 * a scene loop the same way, tied to whether its host widget can be seen.
 */
#include <chrono>

#include <memory>

#include <QWidget>
#include <gtest/gtest.h>

#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Animation/AnimationDriver.hpp"
#include "Shared/Animation/Motion.hpp"
#include "Shared/Animation/SceneLoop.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

TEST(Motion, SpringsSettleAtTheEndAndAnUnderdampedOneOvershoots) {
  const Motion bouncy = Motion::spring(0.3, 0.6);
  const Motion firm = Motion::spring(0.2, 0.85);
  EXPECT_EQ(bouncy.progress(0), 0);
  EXPECT_EQ(bouncy.progress(bouncy.duration()), 1);
  EXPECT_LT(firm.duration(), 0.4);
  EXPECT_GT(firm.duration(), 0.15);
  double peak = 0;
  // The overshoot lies somewhere inside the run, so it is searched for in 5 ms steps. Progress may
  // pass 1 on the way, and users of a spring must allow for that.
  for (double t = 0; t < bouncy.duration(); t += 0.005) peak = std::max(peak, bouncy.progress(t));
  EXPECT_GT(peak, 1.05);
  // Just before the end the spring must already be within 0.01 of 1, or the exact 1 at its
  // duration would show as a jump.
  EXPECT_NEAR(bouncy.progress(bouncy.duration() * 0.999), 1, 0.01);
}

TEST(Motion, EaseOutIsFastFirstAndEndsOnTime) {
  const Motion ease = Motion::easeOut(0.12);
  EXPECT_DOUBLE_EQ(ease.duration(), 0.12);
  EXPECT_GT(ease.progress(0.06), 0.5);
  EXPECT_EQ(ease.progress(0.12), 1);
  double last = 0;
  for (double t = 0; t <= 0.12; t += 0.01) {
    EXPECT_GE(ease.progress(t), last);
    last = ease.progress(t);
  }
}

TEST(Motion, LinearKeepsOneSpeedAndEndsOnTime) {
  const Motion steady = Motion::linear(2);
  for (const double t : {0.25, 0.5, 1.0, 1.5}) EXPECT_NEAR(steady.progress(t), t / 2, 0.01) << t;
  EXPECT_EQ(steady.progress(2), 1);
}

TEST(AnimatedValue, StepsWithTheDriversClockAndStopsAtItsTarget) {
  VirtualClock clock;
  testing::ScopedAnimationClock scoped(clock);
  int frames = 0;
  AnimatedValue value([&] { ++frames; });
  value.animateTo(10, Motion::easeOut(0.1));
  EXPECT_TRUE(value.isRunning());
  EXPECT_EQ(value.value(), 0);
  clock.advance(50ms);
  EXPECT_GT(value.value(), 5);
  EXPECT_LT(value.value(), 10);
  // 150 ms in all, past the 100 ms duration: the value must land on exactly 10, not near it.
  clock.advance(100ms);
  EXPECT_FALSE(value.isRunning());
  EXPECT_EQ(value.value(), 10);
  EXPECT_GE(frames, 6);  // about one per 1/60 s
  EXPECT_EQ(clock.pendingCount(), 0u);  // no frames once nothing runs
}

TEST(AnimatedValue, AskedToGoWhereItRestsItNeitherRunsNorDrawsAgain) {
  VirtualClock clock;
  testing::ScopedAnimationClock scoped(clock);
  int frames = 0;
  // The value starts at 1, so the request below has no distance to cover.
  AnimatedValue value([&] { ++frames; }, 1);
  value.animateTo(1, Motion::spring(0.2, 0.85));
  EXPECT_FALSE(value.isRunning());
  clock.advance(500ms);
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(clock.pendingCount(), 0u);
  // Once it has moved and come to rest, the same holds at its new place.
  value.animateTo(0, Motion::easeOut(0.1));
  clock.advance(200ms);
  ASSERT_FALSE(value.isRunning());
  frames = 0;
  value.animateTo(0, Motion::easeOut(0.1));
  EXPECT_FALSE(value.isRunning());
  clock.advance(200ms);
  EXPECT_EQ(frames, 0);
}

TEST(AnimatedValue, RetargetingStartsFromWhereTheValueIs) {
  VirtualClock clock;
  testing::ScopedAnimationClock scoped(clock);
  AnimatedValue value(nullptr);
  value.animateTo(1, Motion::easeOut(0.2));
  clock.advance(100ms);
  const double midway = value.value();
  value.animateTo(0, Motion::easeOut(0.2));
  // No time has passed since the new target was set, so any difference here would be a visible
  // jump.
  EXPECT_DOUBLE_EQ(value.value(), midway);
  clock.advance(300ms);
  EXPECT_EQ(value.value(), 0);
}

TEST(AnimatedValue, ReducedMotionJumpsToTheEnd) {
  VirtualClock clock;
  testing::ScopedAnimationClock scoped(clock);
  AnimatedValue value(nullptr);
  value.animateTo(1, Motion::spring(0.3, 0.6));
  // Switched on in mid-run: the value must finish without the clock moving.
  AnimationDriver::shared().setReducedMotion(true);
  EXPECT_FALSE(value.isRunning());
  EXPECT_EQ(value.value(), 1);
  value.animateTo(0, Motion::spring(0.3, 0.6));
  EXPECT_FALSE(value.isRunning());
  EXPECT_EQ(value.value(), 0);
  // The driver is shared by the whole process; left on, this would make later tests jump too.
  AnimationDriver::shared().setReducedMotion(false);
}

// Frames counted over one virtual second while `ambient` (a loop's) and `plain` values run.
struct FrameCount {
  int ambient = 0;
  int plain = 0;
};
FrameCount framesInOneSecond(bool withPlain) {
  VirtualClock clock;
  testing::ScopedAnimationClock scoped(clock);
  FrameCount count;
  AnimatedValue loop([&] { ++count.ambient; });
  loop.setAmbient(true);
  AnimatedValue slide([&] { ++count.plain; });
  // Two seconds is longer than the one second counted, so neither value comes to rest during the
  // count.
  loop.animateTo(1, Motion::linear(2));
  if (withPlain) slide.animateTo(1, Motion::linear(2));
  count = {};
  for (int ms = 0; ms < 1000; ms += 5) clock.advance(5ms);
  return count;
}

TEST(AnimatedValue, AnAmbientLoopAloneGetsHalfTheFramesAndAllOfThemBesideAnyOtherMotion) {
  const FrameCount alone = framesInOneSecond(false);
  // Half of 60 frames is 30; one fewer is allowed for where the first frame falls.
  EXPECT_GE(alone.ambient, 29);
  EXPECT_LE(alone.ambient, 30);
  const FrameCount beside = framesInOneSecond(true);
  EXPECT_GE(beside.ambient, 59);
  EXPECT_LE(beside.ambient, 60);
  EXPECT_EQ(beside.plain, beside.ambient);
}

// Member order matters: the clock comes before what runs on it, and flag is set before the loop
// whose callback writes to it.
class SceneLoopPresence : public ::testing::Test {
 protected:
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  std::unique_ptr<QWidget> host{testing::onScreen(new QWidget, QSize(100, 60))};
  double flag = -1;
  SceneLoop* loop = new SceneLoop(*host, {100ms, Motion::linear(0.2), 100ms, Motion::linear(0.2)}, true,
                                  [this](double value) { flag = value; });
};

TEST_F(SceneLoopPresence, AMinimisedOrHiddenHostStopsTheLoopWithNothingLeftOnTheClockAndShowingStartsItAgain) {
  ASSERT_TRUE(loop->isLooping());
  const std::function<void()> away[] = {[&] { host->setWindowState(Qt::WindowMinimized); }, [&] { host->hide(); }};
  const std::function<void()> back[] = {[&] { host->setWindowState(Qt::WindowNoState); }, [&] { host->show(); }};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "minimised" : "hidden");
    // The loop's parts last 100, 200, 100 and 200 ms. The first round stops at 150 ms, inside the
    // first motion; the second at 350 + 150 = 500 ms, inside the other one.
    clock.advance(150ms);  // moving
    away[i]();
    EXPECT_FALSE(loop->isLooping());
    EXPECT_FALSE(loop->isWaiting());
    EXPECT_EQ(clock.pendingCount(), 0u) << "neither a wait nor a frame is left for a picture nobody sees";
    back[i]();
    EXPECT_TRUE(loop->isLooping());
    EXPECT_EQ(flag, 0) << "it starts again from the beginning";
    clock.advance(350ms);
    EXPECT_GT(flag, 0);
  }
}

}  // namespace
}  // namespace tarnivox
