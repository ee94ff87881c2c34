// The real application in a GNOME Wayland session: a headless Mutter of the test's own with
// XWayland and three monitors, the application started as a session starts it (WAYLAND_DISPLAY,
// XDG_SESSION_TYPE=wayland, XWayland's DISPLAY and Mutter's session bus set, no Qt platform
// named), so that it runs on Mutter's displays. Its windows run on XWayland, where they are read
// back from the X server itself; a first start (no settings file) shows the tour and keeps
// running. One Mutter for the suite, one application per test.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Support/HeadlessMutter.hpp"
#include "Support/OnScreenApp.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "XWaylandHUD.hpp"

namespace tarnivox::testing {
namespace {

const QString tourWindow = QStringLiteral("Знакомство");

class XWaylandSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { mutter_ = new HeadlessMutter(HeadlessMutterOptions{.xwayland = true}); }
  static void TearDownTestSuite() {
    delete mutter_;
    mutter_ = nullptr;
  }

  void SetUp() override {
    if (!mutter_->installed()) GTEST_SKIP() << mutter_->whyNotRunning();
    ASSERT_TRUE(mutter_->isRunning()) << mutter_->whyNotRunning();
    app_.emplace();
    asInWaylandSession(*app_, mutter_->runtimeDir() + "/" + mutter_->waylandDisplay(), mutter_->x11Display(),
                       mutter_->xauthority(), mutter_->busAddress());
    xauthority_.emplace("XAUTHORITY", mutter_->xauthority().toStdString());
  }
  void TearDown() override { app_.reset(); }

  static HeadlessMutter* mutter_;
  std::optional<ScopedEnvironment> xauthority_;
  std::optional<OnScreenApp> app_;
};

HeadlessMutter* XWaylandSession::mutter_ = nullptr;

// No settings file: the main window and, over its first frame, the tour come up on XWayland; the
// tour can be walked to its end while its scenes play, and the application keeps its connection
// to the X server and keeps answering.
TEST_F(XWaylandSession, AFirstStartShowsTheTourAndKeepsRunning) {
  app_->settings = nullptr;
  app_->start();
  app_->waitUntil([&] { return !app_->visibleWindows(tourWindow).isEmpty(); }, "the tour's dialog");
  app_->get(Role::pushButton, QStringLiteral("Шаг 1 из 7"));
  for (int step = 2; step <= 7; ++step) {
    app_->key("Right", tourWindow);
    app_->waitUntil(
        [&] { return app_->isSelected(app_->find(Role::pushButton, QStringLiteral("Шаг %1 из 7").arg(step))); },
        "step " + std::to_string(step) + " of the tour");
  }
  app_->key("Return", tourWindow);
  app_->waitUntil([&] { return app_->visibleWindows(tourWindow).isEmpty(); }, "the tour gone");
  EXPECT_TRUE(app_->isRunning()) << app_->log().toStdString();
  app_->waitUntil([&] { return !app_->windows().empty(); }, "the main window on the accessibility bus");
  EXPECT_TRUE(app_->isRunning()) << app_->log().toStdString();
  EXPECT_FALSE(app_->log().contains("X11 connection broke")) << app_->log().toStdString();
  EXPECT_TRUE(app_->log().contains("the windows run on XWayland")) << app_->log().toStdString();
}

// A brightness change of the third monitor (1280 × 1024, right of the two 1920 × 1080 ones) shows
// the HUD inside that monitor, centred at its top, as an unmanaged window that takes no clicks
// (its input shape is empty: XWayland takes no synthetic clicks from a test to show it otherwise).
// The display is named as the application lists Mutter's monitors, and the HUD finds its screen
// by that display's id.
TEST_F(XWaylandSession, TheHUDOfABrightnessChangeStandsInsideItsMonitorAndTakesNoClicks) {
  app_->start();
  EXPECT_TRUE(app_->log().contains("Platform: Linux (GNOME Wayland, 3 monitors")) << app_->log().toStdString();
  const auto state = mutter_->readBack();
  ASSERT_TRUE(state);
  const auto* third = state->logicalHolding("Meta-2");
  ASSERT_TRUE(third);
  const QRect monitor(third->x, third->y, 1280, 1024);
  // XWayland's root is Mutter's layout: one of its outputs stands where Mutter put that monitor.
  ASSERT_TRUE(xwaylandOutputAt(mutter_->clientEnvironment(), monitor, 3))
      << "no XWayland output at Mutter's third monitor";
  // The third of Mutter's monitors as the application lists them (in Mutter's order).
  const auto listed = app_->tvx({"list"}).out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(listed.size(), 3) << listed.join('\n').toStdString();
  const auto display = listed[2].section('\t', 1, 1);

  expectBrightnessHUDOn(*app_, mutter_->x11Display(), display, monitor);
}

}  // namespace
}  // namespace tarnivox::testing
