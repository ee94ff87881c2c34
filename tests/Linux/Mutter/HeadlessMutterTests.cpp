// The headless Mutter the display tests run on: it starts with the asked monitors, answers on its
// own bus, takes a change and reads it back, and with XWayland names an X display that answers.

#include <gtest/gtest.h>

#include <QProcess>

#include "Support/HeadlessMutter.hpp"

namespace tarnivox::testing {
namespace {

TEST(HeadlessMutterTest, StartsWithTheAskedMonitorsAndReadsBackAChange) {
  HeadlessMutter mutter;
  if (!mutter.installed()) GTEST_SKIP() << mutter.whyNotRunning();
  ASSERT_TRUE(mutter.isRunning()) << mutter.whyNotRunning();
  EXPECT_NE(mutter.busAddress(), qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));

  const auto state = mutter.readBack();
  ASSERT_TRUE(state);
  ASSERT_EQ(state->monitors.size(), 3u);
  EXPECT_EQ(state->monitors[2].connector, "Meta-2");
  EXPECT_EQ(state->monitors[2].currentModeId, "1280x1024@60.000");
  ASSERT_EQ(state->logicalMonitors.size(), 3u);
  EXPECT_TRUE(state->logicalHolding("Meta-0")->primary);
  EXPECT_EQ(state->logicalHolding("Meta-2")->x, 3840);

  // The second monitor above the first at scale 2, the third off.
  const auto applied = mutter.applyConfig(
      state->serial, 1,
      "[(0, 1080, 1.0, 0, true, [('Meta-0', '1920x1080@60.000', @a{sv} {})]),"
      " (0, 0, 2.0, 0, false, [('Meta-1', '1920x1080@60.000', @a{sv} {})])]");
  ASSERT_TRUE(applied.ok) << applied.error.toStdString();
  const auto changed = mutter.readBack();
  ASSERT_TRUE(changed);
  ASSERT_EQ(changed->logicalMonitors.size(), 2u);
  EXPECT_EQ(changed->logicalHolding("Meta-0")->y, 1080);
  EXPECT_EQ(changed->logicalHolding("Meta-1")->scale, 2.0);
  EXPECT_EQ(changed->logicalHolding("Meta-2"), nullptr);
  EXPECT_TRUE(changed->monitor("Meta-2")->currentModeId.isEmpty());

  ASSERT_TRUE(mutter.restoreStartLayout());
  const auto restored = mutter.readBack();
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->logicalMonitors.size(), 3u);
  EXPECT_EQ(restored->logicalHolding("Meta-1")->scale, 1.0);
}

TEST(HeadlessMutterTest, NamesTheXDisplayOfItsXWayland) {
  HeadlessMutter mutter({{{1280, 1024}}, /*xwayland=*/true});
  if (!mutter.installed()) GTEST_SKIP() << mutter.whyNotRunning();
  ASSERT_TRUE(mutter.isRunning()) << mutter.whyNotRunning();
  ASSERT_TRUE(mutter.x11Display().startsWith(':')) << mutter.x11Display().toStdString();
  QProcess xrandr;
  xrandr.setProcessEnvironment(mutter.clientEnvironment());
  xrandr.start("xrandr", {"--current"});
  ASSERT_TRUE(xrandr.waitForFinished(60000));
  EXPECT_EQ(xrandr.exitCode(), 0) << xrandr.readAllStandardError().toStdString();
  EXPECT_TRUE(xrandr.readAllStandardOutput().contains("1280x1024"));
}

}  // namespace
}  // namespace tarnivox::testing
