// The real application in a KDE Plasma Wayland session: a headless KWin of the test's own with
// XWayland (`kwin_wayland --xwayland`) and two outputs, the application started as a session
// starts it (WAYLAND_DISPLAY, XDG_SESSION_TYPE=wayland, XWayland's DISPLAY and KWin's session bus
// set, no Qt platform named), so that it runs on KWin's outputs and its windows on XWayland, where
// they are read back from the X server itself. One KWin for the suite.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <optional>

#include "Support/HeadlessKWin.hpp"
#include "Support/OnScreenApp.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "XWaylandHUD.hpp"

namespace tarnivox::testing {
namespace {

class KWinXWaylandSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kwin_ = new HeadlessKWin(HeadlessKWin::Options{.xwayland = true}); }
  static void TearDownTestSuite() {
    delete kwin_;
    kwin_ = nullptr;
  }

  void SetUp() override {
    if (!kwin_->isInstalled()) GTEST_SKIP() << kwin_->whyNotRunning();
    ASSERT_TRUE(kwin_->isRunning()) << kwin_->whyNotRunning();
    ASSERT_FALSE(kwin_->x11Display().isEmpty()) << "KWin listens on no X display";
    app_.emplace();
    asInWaylandSession(*app_, kwin_->socket(), kwin_->x11Display(), kwin_->xauthority(), kwin_->busAddress());
    if (!kwin_->xauthority().isEmpty()) xauthority_.emplace("XAUTHORITY", kwin_->xauthority().toStdString());
  }
  void TearDown() override { app_.reset(); }

  static inline HeadlessKWin* kwin_ = nullptr;
  std::optional<ScopedEnvironment> xauthority_;
  std::optional<OnScreenApp> app_;
};

// A brightness change of KWin's second output (right of the first) shows the HUD inside that
// output, centred at its top, as an unmanaged window that takes no clicks. The output's place is
// KWin's own (kscreen-doctor); the display is named as the application lists KWin's outputs, and
// the HUD finds its screen by that display's id.
TEST_F(KWinXWaylandSession, TheHUDOfABrightnessChangeStandsInsideItsOutputAndTakesNoClicks) {
  app_->start();
  EXPECT_TRUE(app_->log().contains("Platform: Linux (KDE Wayland, 2 outputs")) << app_->log().toStdString();
  EXPECT_TRUE(app_->log().contains("the windows run on XWayland")) << app_->log().toStdString();
  const auto second = kwin_->output("Virtual-1");
  ASSERT_TRUE(second);
  const QRect monitor(second->x, second->y, second->width, second->height);
  ASSERT_EQ(monitor, QRect(1920, 0, 1920, 1080));
  // XWayland's root is KWin's layout: one of its outputs stands where KWin put that output.
  ASSERT_TRUE(xwaylandOutputAt(kwin_->x11ClientEnvironment(), monitor, 2)) << "no XWayland output at Virtual-1";
  const auto listed = app_->tvx({"list"}).out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(listed.size(), 2) << listed.join('\n').toStdString();
  const auto line = listed.filter(QRegularExpression("^Virtual-1\t"));
  ASSERT_EQ(line.size(), 1) << listed.join('\n').toStdString();
  const auto display = line.front().section('\t', 1, 1);

  expectBrightnessHUDOn(*app_, kwin_->x11Display(), display, monitor);
}

}  // namespace
}  // namespace tarnivox::testing
