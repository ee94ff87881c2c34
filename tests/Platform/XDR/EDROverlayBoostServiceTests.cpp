/*
 * Drives the overlay boost service over a simulated desk with virtual time, so that drawing, frame
 * return and notifications happen only when a test lets them. A boost opens a window over the
 * screen and redraws it in a loop; the journal's clear lines show each drawing. Headrooms and
 * conditions are read from the desk, while notifications reach the streams handed out by the
 * service. Work passes from a system thread to the main thread, so tests settle before they check
 * what came of a notification or a presented frame.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <string>
#include <vector>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/XDR/EDROverlayBoostService.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Notifications/NotificationNames.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

class EDROverlayTest : public ::testing::Test {
 protected:
  DeskState desk{DeskFile::builtIn("/tmp")};
  VirtualClock clock;
  WindowServer windows{desk};
  // Optional so that a test can end the service or build it again on a changed desk. It comes
  // after the window server and the clock because it is built from them.
  std::optional<EDROverlayBoostService> service{std::in_place, windows, clock};

  // Lets the system thread finish and the main thread take what it handed over.
  void settle() {
    // The order matters: only when the system thread is idle has everything been handed over, and
    // the event loop then takes it in one go.
    desk.waitUntilIdle();
    QCoreApplication::processEvents();
  }
  // Moves virtual time in steps of 100 ms, letting presented frames come back in between.
  void run(Duration total) {
    // One large step would give presented frames no chance to come back, and the loop would run
    // out of drawables.
    for (Duration passed{}; passed < total; passed += 100ms) {
      clock.advance(100ms);
      settle();
    }
  }
  // Gives all clears since the journal was last cleared, so tests that want only new ones clear it
  // first.
  std::vector<std::string> clears() const {
    std::vector<std::string> out;
    for (const auto& line : desk.journal())
      if (line.rfind("clear ", 0) == 0) out.push_back(line);
    return out;
  }
  void post(NotificationCentre centre, std::string_view name) { desk.notifications().post(centre, std::string(name)); }
};

TEST_F(EDROverlayTest, ABoostCoversTheScreenAndClearsToTheFactorEvery200Milliseconds) {
  service->setBoost(1.5, 1);
  ASSERT_EQ(service->overlayCount(), 1u);
  const auto* window = service->overlay(1);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->frame(), windows.screen(1)->frame);
  EXPECT_TRUE(window->isOnScreen());
  EXPECT_TRUE(window->isExcludedFromCapture());
  EXPECT_TRUE(windows.capturedWindows(window->frame()).empty());
  EXPECT_TRUE(window->ignoresMouseEvents());
  EXPECT_FALSE(window->isOpaque());
  EXPECT_FALSE(window->hasShadow());
  EXPECT_EQ(window->level(), 1000);
  EXPECT_EQ(window->collectionBehavior(), 337u);
  const auto& layer = window->layer();
  EXPECT_EQ(layer.pixelFormat, 115u);
  EXPECT_TRUE(layer.wantsExtendedDynamicRangeContent);
  EXPECT_EQ(layer.compositingFilter, "multiplyBlendMode");
  EXPECT_EQ(layer.colorSpace, "extendedLinearDisplayP3");
  EXPECT_FALSE(layer.opaque);
  // Drawn at once.
  EXPECT_EQ(clears(), (std::vector<std::string>{"clear 8x8 (1.5, 1.5, 1.5, 1)"}));
  // The first draw is at 0 ms and the next ones at 200, 400, 600, 800 and 1000 ms, which makes six
  // by 1100 ms.
  run(1100ms);
  EXPECT_EQ(clears(), std::vector<std::string>(6, "clear 8x8 (1.5, 1.5, 1.5, 1)"));

  // A factor of 1 is no boost: the overlay goes, and the second that follows shows that its loop
  // has stopped as well.
  service->setBoost(1, 1);
  EXPECT_EQ(service->overlayCount(), 0u);
  desk.clearJournal();
  run(1s);
  EXPECT_TRUE(clears().empty());
}

TEST_F(EDROverlayTest, ANewFactorKeepsTheWindowAndRestartsTheLoop) {
  service->setBoost(1.5, 1);
  // Kept to compare addresses later: a new factor must reuse the window, not replace it with an
  // equal one.
  const auto* window = service->overlay(1);
  run(100ms);
  service->setBoost(1.8, 1);
  EXPECT_EQ(service->overlay(1), window);
  EXPECT_EQ(clears().back(), "clear 8x8 (1.8, 1.8, 1.8, 1)");
  desk.clearJournal();
  run(100ms);  // 200 ms after the first draw, but only 100 ms after the restart
  EXPECT_TRUE(clears().empty());
  run(100ms);
  EXPECT_EQ(clears(), (std::vector<std::string>{"clear 8x8 (1.8, 1.8, 1.8, 1)"}));
}

TEST_F(EDROverlayTest, RemovalWithoutAnOverlayDoesNothingAndADisplayWithoutAScreenLosesIts) {
  service->setBoost(1, 2);
  service->setBoost(0.5, 2);
  // Every ordered comparison with NaN is false, so a plain check for a factor of 1 or less would
  // let it through and open a window.
  service->setBoost(std::nan(""), 2);
  EXPECT_EQ(service->overlayCount(), 0u);
  EXPECT_TRUE(windows.windows().empty());

  service->setBoost(2, 3);
  ASSERT_NE(service->overlay(3), nullptr);
  desk.modify([](Desk& d, auto&) { d.display(3)->asleep = true; });  // leaves the screen list
  // The same factor as before, but the display has no screen any more, so the call removes the
  // overlay instead of renewing it.
  service->setBoost(2, 3);
  EXPECT_EQ(service->overlay(3), nullptr);
  // The desk has no display 42, so there is no screen to cover.
  service->setBoost(2, 42);
  EXPECT_EQ(service->overlayCount(), 0u);
  for (const auto* window : windows.windows()) EXPECT_FALSE(window->isOnScreen());
}

TEST_F(EDROverlayTest, WithoutAGraphicsDeviceBoostNeverShowsButTheReportsStillWork) {
  desk.setMissing("MTLCreateSystemDefaultDevice");
  // Built again because the fixture's service was made while the device was still there.
  service.emplace(windows, clock);
  service->setBoost(1.5, 1);
  EXPECT_EQ(service->overlayCount(), 0u);
  EXPECT_TRUE(clears().empty());
  EXPECT_TRUE(service->headrooms().at(1).isCapable());
  EXPECT_EQ(service->conditions(), XDRConditions{});
}

TEST_F(EDROverlayTest, FramesAreSkippedWhileEveryDrawableIsOnItsWay) {
  ScopedLogCapture log;
  service->setBoost(1.5, 1);
  // Nothing comes back from the screen while the main thread is busy: after three frames in
  // flight the next ones are skipped.
  for (int tick = 0; tick < 4; ++tick) clock.advance(200ms);
  EXPECT_EQ(clears().size(), 3u);
  EXPECT_EQ(service->overlay(1)->framesInFlight(), 3);
  EXPECT_EQ(log.messages("XDROverlay"),
            std::vector<std::string>(2, "XDR overlay: no drawable or command buffer this frame"));
  settle();
  EXPECT_EQ(service->overlay(1)->framesInFlight(), 0);
  clock.advance(200ms);
  EXPECT_EQ(clears().size(), 4u);

  // A drawable is available again here, but the command buffer is not, so the tick gets halfway
  // and must not draw.
  desk.setMissing("MTLCommandQueue.commandBuffer");
  clock.advance(200ms);
  settle();
  EXPECT_EQ(clears().size(), 4u);
  EXPECT_EQ(service->overlay(1)->layer().drawablesInUse(), 0);  // the unused drawable went back
}

TEST_F(EDROverlayTest, HeadroomsOfTheScreens) {
  desk.modify([](Desk& d, auto&) {
    // Display 2 gets headroom values of its own to show that they are passed on, and display 3
    // loses its screen name and so drops out of the map.
    d.display(2)->edr = {2, 4};
    d.display(3)->screenName.reset();  // not a screen
  });
  const auto headrooms = service->headrooms();
  EXPECT_EQ(headrooms, (std::map<DisplayID, EDRHeadroom>{{1, {1, 16, true, false}}, {2, {2, 4, false, false}}}));
}

TEST_F(EDROverlayTest, ConditionsFromPowerThermalStateAndTheSession) {
  // Both wrap the same desk as the service, so what they set shows up in its next reading of the
  // conditions.
  ProcessPower power(desk);
  LoginSession session(desk);
  struct Case {
    std::int64_t raw;
    ThermalLevel level;
  };
  // The raw value 7 lies beyond the named levels and is read as critical, the cautious choice for
  // an unknown state.
  for (const auto& [raw, level] : {Case{0, ThermalLevel::nominal}, Case{1, ThermalLevel::fair},
                                   Case{2, ThermalLevel::serious}, Case{3, ThermalLevel::critical},
                                   Case{7, ThermalLevel::critical}}) {
    power.setThermalState(raw);
    EXPECT_EQ(service->conditions().thermal, level) << raw;
  }
  power.setLowPowerMode(true);
  EXPECT_TRUE(service->conditions().isLowPowerMode);
  session.setOnConsole(false);  // another user's login is the active one
  EXPECT_TRUE(service->conditions().isLocked);
}

TEST_F(EDROverlayTest, SleepFollowsTheNotificationsWhileTheStreamIsRead) {
  // The stream has to be held for the whole test, since sleep is followed only while one is being
  // read.
  auto stream = service->changes();
  post(NotificationCentre::workspace, notification::screensDidSleep);
  settle();
  EXPECT_TRUE(stream.hasPending());
  EXPECT_TRUE(service->conditions().isAsleep);
  post(NotificationCentre::workspace, notification::willSleep);
  // One wake ends both sleeps noted before it, that of the screens and that of the system.
  post(NotificationCentre::workspace, notification::didWake);
  settle();
  EXPECT_FALSE(service->conditions().isAsleep);
  post(NotificationCentre::workspace, notification::willSleep);
  // The pair is crossed on purpose: the screens waking also ends a sleep announced for the whole
  // system.
  post(NotificationCentre::workspace, notification::screensDidWake);
  settle();
  EXPECT_FALSE(service->conditions().isAsleep);
}

TEST_F(EDROverlayTest, LockIsTheSessionsOwnStateAndANotificationOnlyPromptsAReading) {
  auto stream = service->changes();
  // Any process may post this; it says nothing for sure.
  post(NotificationCentre::distributed, notification::screenIsLocked);
  settle();
  EXPECT_TRUE(stream.hasPending());
  EXPECT_FALSE(service->conditions().isLocked);

  LoginSession session(desk);
  session.setScreenLocked(true);
  // No settling is needed here, because the lock is read from the session at the time of the call.
  EXPECT_TRUE(service->conditions().isLocked);
  post(NotificationCentre::distributed, notification::screenIsUnlocked);
  post(NotificationCentre::workspace, notification::sessionDidBecomeActive);
  settle();
  // Two notifications suggest an unlocked screen, but the session still says locked, and the
  // session wins.
  EXPECT_TRUE(service->conditions().isLocked);
  session.setScreenLocked(false);
  EXPECT_FALSE(service->conditions().isLocked);
}

TEST_F(EDROverlayTest, EveryChangeGivesAnEventAndABurstGivesOne) {
  auto stream = service->changes();
  ProcessPower power(desk);
  // Power, thermal state, session and display arrangement all change before anything is settled,
  // so their events arrive as one burst.
  power.setLowPowerMode(true);
  power.setThermalState(2);
  LoginSession(desk).setOnConsole(false);
  desk.modify([](Desk& d, auto& notices) {
    d.display(2)->origin = {0, 2000};
    notices[2] |= ReconfigurationFlag::moved;
  });
  settle();
  ASSERT_TRUE(stream.hasPending());
  (void)stream.next().await_resume();
  // A single read empties the stream, so the burst was merged into one event and not queued four
  // times.
  EXPECT_FALSE(stream.hasPending());
}

TEST_F(EDROverlayTest, ADroppedStreamLosesItsElevenObserversAtTheNextNotification) {
  // Counts are taken relative to this one, so observers registered by others do not matter.
  const auto before = desk.notifications().observerCount();
  std::optional<EventStream<std::monostate>> stream = service->changes();
  auto kept = service->changes();
  // Two streams with eleven observers each make 22.
  EXPECT_EQ(desk.notifications().observerCount(), before + 22);
  stream.reset();
  // Dropping the stream removes nothing by itself; the next notification finds it gone and clears
  // its eleven observers, while the kept stream still gets its event.
  post(NotificationCentre::process, notification::thermalStateChanged);
  settle();
  EXPECT_EQ(desk.notifications().observerCount(), before + 11);
  EXPECT_TRUE(kept.hasPending());
  service.reset();  // the service ends its streams' observers
  EXPECT_EQ(desk.notifications().observerCount(), before);
}

}  // namespace
}  // namespace tarnivox
