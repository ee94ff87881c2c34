// The real application in a GNOME Wayland session: a headless Mutter of the test's own with
// XWayland and three monitors, the application started as a session starts it (WAYLAND_DISPLAY,
// XDG_SESSION_TYPE=wayland, XWayland's DISPLAY and Mutter's session bus set, no Qt platform
// named), so that it runs on Mutter's displays. Its windows run on XWayland, where they are read
// back from the X server itself; a first start (no settings file) shows the tour and keeps
// running. The desk page is clicked through there like a user would (xdotool on XWayland, the
// controls found through AT-SPI), each effect read back from Mutter with gdbus: a tile dragged
// puts its monitor where it was dropped, the inspector's «Основной экран» makes its monitor the
// primary one, the mirror tool puts two monitors of one size in one logical monitor, and a
// rotation chosen in the inspector is Mutter's for the session only until «Оставить», else turns
// back when its countdown ends. One Mutter for the suite, one application per test.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "Features/RotateDisplay/RotationModel.hpp"
#include "Linux/Common/OutputIdentity.hpp"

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
    // Each test starts from the monitors side by side, nothing kept beyond the session.
    ASSERT_TRUE(mutter_->restoreStartLayout());
    QFile::remove(mutter_->monitorsFile());
  }
  void TearDown() override { app_.reset(); }

  // Waits until Mutter's state, read with gdbus, satisfies `condition`, for up to `bound`; the
  // last reading goes to `lastRead` for the failure's message.
  bool mutterShows(const std::function<bool(const MutterStateReading&)>& condition,
                   std::chrono::milliseconds bound = OnScreenApp::waitBound) {
    const QDeadlineTimer deadline(bound);
    do {
      const auto answer = mutter_->callDisplayConfig("GetCurrentState");
      lastRead_ = answer.ok ? answer.output : answer.error;
      if (const auto state = HeadlessMutter::readState(answer.output); answer.ok && state && condition(*state))
        return true;
      QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
  }

  // The application started with the desk page open. Mutter names its three virtual monitors
  // alike ("MetaVendor"), so each is given a name of the user's, by the key the application knows
  // it by (from the vendor, product and serial Mutter reports), to tell the tiles apart.
  void startOnDesk() {
    for (int index = 0; index < 3; ++index) {
      const auto connector = "Meta-" + std::to_string(index);
      const auto serial = "0x0" + std::to_string(index);
      const auto key = hardwareKeyOf(outputIdentityOf(connector, "MetaVendor", "MetaVirtualMonitor", serial, "MetaVendor"));
      app_->settings["customDisplayNames"][key] = "Монитор " + std::to_string(index + 1);
      names_ << QString::fromStdString("Монитор " + std::to_string(index + 1));
    }
    app_->start();
    const auto listed = app_->tvx({"list"}).out;
    for (const auto& name : names_) ASSERT_TRUE(listed.contains(name + '\t')) << listed.toStdString();
    ASSERT_EQ(app_->tvx({"open", "desk"}).status, 0);
  }
  // The tile of the `index`th of Mutter's monitors (Meta-0, Meta-1, Meta-2), where it stands now.
  QRect tile(int index) {
    QRect found;
    app_->waitUntil(
        [&] {
          const auto button = app_->find(Role::pushButton, names_.value(index));
          found = button ? app_->extents(*button) : QRect();
          return !found.isEmpty();
        },
        "the tile of «" + names_.value(index).toStdString() + "»");
    return found;
  }
  // The `index`th monitor's tile clicked until its inspector shows (the map fits the monitors
  // anew while the page settles in: a click that landed while the tile moved is made again).
  void inspect(int index) {
    QElapsedTimer sinceClick;
    app_->waitUntil(
        [&] {
          if (app_->find(Role::label, names_.value(index))) return true;
          if (sinceClick.isValid() && sinceClick.elapsed() < 2'000) return false;
          app_->click(tile(index).center());
          sinceClick.start();
          return false;
        },
        "the inspector of «" + names_.value(index).toStdString() + "»");
  }
  // A button of the application's windows under any role a button may take.
  OnScreenApp::Element button(const QString& name) {
    std::optional<OnScreenApp::Element> found;
    app_->waitUntil(
        [&] {
          for (const char* role : {Role::pushButton, Role::toggleButton, Role::checkBox})
            if ((found = app_->find(role, name))) return true;
          return false;
        },
        "the button «" + name.toStdString() + "»");
    return *found;
  }

  static HeadlessMutter* mutter_;
  std::optional<ScopedEnvironment> xauthority_;
  std::optional<OnScreenApp> app_;
  QStringList names_;
  QString lastRead_;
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

// The desk page's move tool: the third monitor's tile dropped below the first one's puts that
// monitor below it, flush and left-aligned; then the second monitor's inspector makes it the main
// display; then the mirror tool, the first monitor's tile dropped on the second's, puts the two
// 1920 × 1080 monitors in one logical monitor.
TEST_F(XWaylandSession, TheDesksDragMainDisplayAndMirrorToolActOnMutter) {
  startOnDesk();
  const QRect first = tile(0), third = tile(2);
  app_->drag(third.center(), QPoint(first.left() + third.width() / 2, first.bottom() + 1 + third.height() / 2));
  EXPECT_TRUE(mutterShows([](const MutterStateReading& state) {
    const auto* dropped = state.logicalHolding("Meta-2");
    return dropped && dropped->x == 0 && dropped->y == 1080 && state.logicalHolding("Meta-0")->y == 0;
  })) << lastRead_.toStdString() << app_->log().toStdString();

  inspect(1);
  const auto mainSwitch = button(QStringLiteral("Основной экран"));
  ASSERT_FALSE(app_->isChecked(mainSwitch));
  app_->click(mainSwitch);
  EXPECT_TRUE(mutterShows([](const MutterStateReading& state) {
    const auto* chosen = state.logicalHolding("Meta-1");
    return chosen && chosen->primary && !state.logicalHolding("Meta-0")->primary;
  })) << lastRead_.toStdString() << app_->log().toStdString();

  app_->click(button(QStringLiteral("Зеркало")));
  app_->waitUntil([&] { return app_->isChecked(button(QStringLiteral("Зеркало"))); }, "the mirror tool chosen");
  app_->drag(tile(0).center(), tile(1).center());
  EXPECT_TRUE(mutterShows([](const MutterStateReading& state) {
    const auto* shared = state.logicalHolding("Meta-0");
    return shared && shared == state.logicalHolding("Meta-1") && state.logicalMonitors.size() == 2;
  })) << lastRead_.toStdString() << app_->log().toStdString();
  app_->waitUntil([&] { return app_->find(Role::label, QStringLiteral("Зеркалирование включено")).has_value(); },
                  "the page's notice of the mirroring");
  app_->shot("gnome-desk-mirrored");
}

// A rotation chosen in the desk inspector turns the monitor for the session only: not kept, it
// turns back when its countdown ends, and Mutter's monitors.xml never held it; kept with
// «Оставить», it stays and monitors.xml holds it.
TEST_F(XWaylandSession, ARotationFromTheDeskTurnsBackUnlessKeptAndOnlyAKeptOneIsKeptByMutter) {
  startOnDesk();
  inspect(2);
  QElapsedTimer sinceRotation;
  sinceRotation.start();
  app_->click(button(QStringLiteral("90°")));
  EXPECT_TRUE(mutterShows([](const MutterStateReading& state) { return state.logicalHolding("Meta-2")->transform == 1; }))
      << lastRead_.toStdString() << app_->log().toStdString();
  app_->get(Role::pushButton, QStringLiteral("Оставить"));
  app_->shot("gnome-desk-rotation-countdown");
  // Not kept: back once the countdown has run out (in real seconds, with the usual bound on top).
  const auto countdown = std::chrono::seconds(RotationModel::confirmSeconds);
  EXPECT_TRUE(mutterShows([](const MutterStateReading& state) { return state.logicalHolding("Meta-2")->transform == 0; },
                          countdown + OnScreenApp::waitBound))
      << lastRead_.toStdString() << app_->log().toStdString();
  EXPECT_GE(sinceRotation.elapsed(), std::chrono::milliseconds(countdown).count());
  EXPECT_EQ(HeadlessMutter::keptRotation(mutter_->monitorsXml(), "Meta-2"), "") << mutter_->monitorsXml().toStdString();

  inspect(2);
  app_->click(button(QStringLiteral("270°")));
  EXPECT_TRUE(mutterShows([](const MutterStateReading& state) { return state.logicalHolding("Meta-2")->transform == 3; }))
      << lastRead_.toStdString() << app_->log().toStdString();
  EXPECT_EQ(HeadlessMutter::keptRotation(mutter_->monitorsXml(), "Meta-2"), "") << "not kept yet";
  app_->click(app_->get(Role::pushButton, QStringLiteral("Оставить")));
  app_->waitUntil([&] { return HeadlessMutter::keptRotation(mutter_->monitorsXml(), "Meta-2") == "right"; },
                  "monitors.xml holding the kept rotation");
  app_->waitUntil([&] { return !app_->find(Role::pushButton, QStringLiteral("Оставить")); }, "the countdown ended");
  EXPECT_TRUE(mutterShows([](const MutterStateReading& state) { return state.logicalHolding("Meta-2")->transform == 3; }))
      << lastRead_.toStdString();
}

}  // namespace
}  // namespace tarnivox::testing
