/*
 * Checks the event stream that reports minute ticks, application switches, and sleep and screen
 * changes. A simulated desk and workspace supply the system notices and a virtual clock supplies
 * the time, so nothing waits for real minutes. The tests act on these, then drain the stream and
 * compare the whole list, which also catches extra or misordered events. The last one counts
 * registrations, streams and timers after streams are dropped.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <ctime>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/Presets/AppActivationObserver.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

// Local time in these tests is UTC.
struct UTCZone {
  // Changes the time zone for the whole process, and it stays changed after this object is gone.
  UTCZone() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
};

// Builds the instant as UTC, which equals local time only under UTCZone. Fractions survive to the
// microsecond: 59.5 becomes 59,500,000.
Date at(int year, unsigned month, unsigned day, int hour, int minute, double seconds) {
  const auto date = std::chrono::sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day));
  return std::chrono::time_point_cast<Date::duration>(date + std::chrono::hours(hour) + std::chrono::minutes(minute) +
                                                      std::chrono::duration_cast<std::chrono::microseconds>(
                                                          std::chrono::duration<double>(seconds)));
}

AutomationEvent clockAt(int64_t weekday, int64_t hour, int64_t minute) {
  return AutomationEvent::clock(DateComponents{2027, 1, 4, weekday, hour, minute});
}

struct ObserverTest : ::testing::Test {
  // Member order matters: the zone is set before the clock and observer exist, and the stream,
  // declared last, is destroyed before the observer it came from.
  UTCZone zone;
  DeskState desk{Desk{}};
  Workspace workspace{desk};
  VirtualClock clock{at(2027, 1, 4, 12, 0, 30)};  // a Monday
  AppActivationObserver observer{workspace, clock};
  EventStream<AutomationEvent> stream = observer.events();

  // The events so far, once the system thread and the event loop have passed them on.
  std::vector<AutomationEvent> take() {
    // The desk must finish first, since its work may queue deliveries that the event loop then
    // hands over. In the opposite order they could be missed.
    desk.waitUntilIdle();
    QCoreApplication::processEvents();
    std::vector<AutomationEvent> out;
    while (stream.hasPending()) out.push_back(next());
    return out;
  }
  AutomationEvent next() {
    auto awaiter = stream.next();
    EXPECT_TRUE(awaiter.await_ready());
    return awaiter.await_resume();
  }
};

TEST_F(ObserverTest, TheMinuteClockTicksAtEveryLocalMinuteBoundary) {
  // From 12:00:30 this reaches 12:00:59, one second short of the boundary.
  clock.advance(29s);
  EXPECT_TRUE(take().empty());
  clock.advance(1s);
  EXPECT_EQ(take(), std::vector<AutomationEvent>{clockAt(2, 12, 1)});
  clock.advance(60s);
  EXPECT_EQ(take(), std::vector<AutomationEvent>{clockAt(2, 12, 2)});
  // The machine slept through boundaries: the minute it woke in.
  clock.setNow(at(2027, 1, 4, 12, 7, 10));
  // The clock now reads 12:08:10. One tick for 12:08 is expected and none for the minutes jumped
  // over, 12:03 to 12:07.
  clock.advance(60s);
  EXPECT_EQ(take(), std::vector<AutomationEvent>{clockAt(2, 12, 8)});
}

TEST(ObserverMinute, TheNextBoundaryIsStrictlyLater) {
  UTCZone zone;
  // A time exactly on a boundary gives the following one; returning the same instant would make
  // the timer due again at once.
  EXPECT_EQ(AppActivationObserver::nextMinute(at(2027, 1, 4, 12, 0, 0)), at(2027, 1, 4, 12, 1, 0));
  EXPECT_EQ(AppActivationObserver::nextMinute(at(2027, 1, 4, 12, 0, 30)), at(2027, 1, 4, 12, 1, 0));
  EXPECT_EQ(AppActivationObserver::nextMinute(at(2027, 1, 4, 23, 59, 59.5)), at(2027, 1, 5, 0, 0, 0));
  // Seconds are cut off, not rounded, so 7:05:59.9 is still 7:05. Weekdays count from Sunday as 1,
  // which makes the Monday above 2.
  EXPECT_EQ(AppActivationObserver::tick(at(2027, 1, 10, 7, 5, 59.9)),
            AutomationEvent::clock(DateComponents{2027, 1, 10, 1, 7, 5}));  // a Sunday
}

TEST_F(ObserverTest, ActivationSwitchingAndQuittingAreReported) {
  const auto editor = workspace.launch("com.example.editor", "Editor");
  const auto bare = workspace.launch(std::nullopt, "tool");
  workspace.activate(editor);
  const auto player = workspace.launch("com.example.player", "Player");
  // Launching also activates, so starting the tool deactivates the editor. The tool has no
  // identifier to report, so its own activation and deactivation leave no trace between the
  // editor's events.
  EXPECT_EQ(take(), (std::vector<AutomationEvent>{
                        AutomationEvent::appActivated("com.example.editor"),
                        AutomationEvent::appDeactivated("com.example.editor"),  // the bare tool: no events
                        AutomationEvent::appActivated("com.example.editor"),
                        AutomationEvent::appDeactivated("com.example.editor"),
                        AutomationEvent::appActivated("com.example.player"),
                    }));
  // The active application quits: its deactivation is reported, then the one before comes back.
  workspace.terminate(player);
  EXPECT_EQ(take(), (std::vector<AutomationEvent>{AutomationEvent::appDeactivated("com.example.player"),
                                                  AutomationEvent::appActivated("com.example.editor")}));
  // One in the background quits: nothing.
  workspace.terminate(bare);
  EXPECT_TRUE(take().empty());
}

TEST_F(ObserverTest, SleepWakeAndScreens) {
  workspace.sleepScreens();
  workspace.wakeScreens();
  EXPECT_EQ(take(), (std::vector<AutomationEvent>{AutomationEvent::screens(true), AutomationEvent::screens(false)}));
  // Waking reports the current minute at once, without the clock advancing, and before the screens
  // event. The 12 seconds of 18:45:12 are dropped.
  workspace.sleep();
  clock.setNow(at(2027, 1, 4, 18, 45, 12));
  workspace.wake();
  EXPECT_EQ(take(), (std::vector<AutomationEvent>{AutomationEvent::screens(true), clockAt(2, 18, 45),
                                                  AutomationEvent::screens(false)}));
}

TEST_F(ObserverTest, ADroppedStreamEndsItsRegistrationsAndANewOneStartsAfresh) {
  EXPECT_EQ(workspace.observerCount(), 6u);
  {
    auto second = observer.events();
    EXPECT_EQ(workspace.observerCount(), 12u);
  }
  workspace.sleepScreens();
  // The counts are read after a notice and a pass of the event loop, so the test does not require
  // removal at the moment of the drop.
  take();
  EXPECT_EQ(workspace.observerCount(), 6u);
  EXPECT_EQ(observer.liveStreams(), 1u);
  { auto dropped = std::move(stream); }
  // Takes the clock past the next minute boundary, so a timer left by the dropped stream would
  // come due; none may be pending afterwards.
  clock.advance(60s);
  EXPECT_EQ(workspace.observerCount(), 0u);
  EXPECT_EQ(observer.liveStreams(), 0u);
  EXPECT_EQ(clock.pendingCount(), 0u);
}

}  // namespace
}  // namespace tarnivox
