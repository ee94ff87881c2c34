/*
 * Drives a LogindSession from a mock of logind and checks the state, signals and event stream it
 * makes of the mock's properties and signals. LidCoveredSensor and SessionBoostConditions are then
 * put on top of that session, each with a fake service below it, to show how the session's state
 * is merged with the service's own. The order matters: starting properties are set on the mock
 * first, then the session is built and its first reading awaited, and only then are signals sent.
 * News arrives through the event loop, so checks that depend on it wait with pumpUntil. Two tests
 * use an address with no bus behind it and need no mock.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Linux/Session/LidCoveredSensor.hpp"
#include "Linux/Session/LogindSession.hpp"
#include "Linux/Session/SessionBoostConditions.hpp"
#include "Platform/Presets/AppActivationObserver.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "Support/EventLoop.hpp"
#include "Support/LogindMock.hpp"

namespace tarnivox {
namespace {

using testing::LogindMock;
using testing::pumpUntil;
using testing::FakeAmbientLightSensor;
using testing::FakeXDRBoostService;

constexpr int bound = 60'000;  // milliseconds: only a broken run waits this long

// What the stream holds now, taken out of it.
template <class T>
std::vector<T> drain(EventStream<T>& stream) {
  // await_resume() is called directly, without suspending a coroutine; that works only because
  // hasPending() has just said an event is waiting.
  std::vector<T> events;
  while (stream.hasPending()) events.push_back(stream.next().await_resume());
  return events;
}

// A session whose state has been read from the manager.
bool ready(const LogindSession& session) { return pumpUntil([&] { return session.hasReadSession() && session.hasReadManager(); }, bound); }

// One way the manager can name the caller's session: the ID the mock gives it, and whether the
// mock answers GetSession. The label goes into the failure messages.
struct SessionKind {
  const char* what;
  QString sessionID;
  bool knowsGetSession;
};

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid for the loop over it.
const std::vector<SessionKind>& sessionKinds() {
  static const std::vector<SessionKind> kinds = {
      {"a session of its own path, as the real manager names it", "c2", true},
      {"the template's own answer to GetSession(\"auto\")", "auto", true},
      {"no answer to GetSession: the alias", "auto", false},
  };
  return kinds;
}

// Each kind gets a mock and a session of its own, so nothing carries over from one naming to the
// next.
TEST(LogindSession, ReadsTheOwnSessionAndHearsItsLockAndActiveState) {
  for (const auto& kind : sessionKinds()) {
    LogindMock logind(kind.sessionID, kind.knowsGetSession);
    if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
    // Set before the session exists, so the locked state checked below comes from the first
    // reading and not from a change notice.
    logind.setSessionProperty("LockedHint", true);
    VirtualClock clock;
    LogindSession session(clock, logind.address());
    ASSERT_TRUE(ready(session)) << kind.what;
    // The session must settle on the path the mock really uses, since a wrong one would miss the
    // signals sent below.
    EXPECT_EQ(session.sessionPath(), logind.sessionPath()) << kind.what;
    EXPECT_TRUE(session.isLocked()) << kind.what;
    EXPECT_TRUE(session.isActive()) << kind.what;

    // Three sources of news move the same flag in turn: the Unlock signal, the Lock signal, then
    // the LockedHint property. Each step flips the value the one before it left, so a source that
    // was ignored would let the wait run out.
    logind.emitSessionSignal("Unlock");
    EXPECT_TRUE(pumpUntil([&] { return !session.isLocked(); }, bound)) << kind.what;
    logind.emitSessionSignal("Lock");
    EXPECT_TRUE(pumpUntil([&] { return session.isLocked(); }, bound)) << kind.what;
    logind.mock().call(logind.sessionPath(), LogindMock::sessionInterface, "SetLockedHint", {false});
    EXPECT_TRUE(pumpUntil([&] { return !session.isLocked(); }, bound)) << kind.what;

    // Another user's session takes the seat, and gives it back.
    QSignalSpy active(&session, &LogindSession::activeChanged);
    // Waiting for each value before setting the next keeps the two changes apart; the spy made
    // after the first reading then counts exactly two, one out and one back.
    logind.setSessionProperty("Active", false);
    EXPECT_TRUE(pumpUntil([&] { return !session.isActive(); }, bound)) << kind.what;
    logind.setSessionProperty("Active", true);
    EXPECT_TRUE(pumpUntil([&] { return session.isActive(); }, bound)) << kind.what;
    EXPECT_EQ(active.size(), 2) << kind.what;
  }
}

TEST(LogindSession, SleepAndWakeAreTheWorkspacesEvents) {
  LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  VirtualClock clock;
  LogindSession session(clock, logind.address());
  ASSERT_TRUE(ready(session));
  // The stream is taken before the signal is sent, so that it can hold the event the signal
  // causes.
  auto events = session.events();
  QSignalSpy sleep(&session, &LogindSession::sleepChanged);

  logind.emitManagerSignal("PrepareForSleep", "b", {true});
  ASSERT_TRUE(pumpUntil([&] { return session.isAsleep(); }, bound));
  EXPECT_EQ(drain(events), std::vector<AutomationEvent>{AutomationEvent::screens(true)});

  // The clock moves while the session sleeps, so the tick expected on waking must carry the time
  // seven hours later and not the time of falling asleep.
  clock.advance(std::chrono::hours(7));  // the night asleep
  logind.emitManagerSignal("PrepareForSleep", "b", {false});
  ASSERT_TRUE(pumpUntil([&] { return !session.isAsleep(); }, bound));
  // On waking, the tick comes before the screens event, and the vector comparison holds that order
  // as well as the count.
  EXPECT_EQ(drain(events), (std::vector<AutomationEvent>{AppActivationObserver::tick(clock.now()),
                                                         AutomationEvent::screens(false)}));
  EXPECT_EQ(sleep.size(), 2);
}

TEST(LogindSession, ADroppedStreamHearsNothingAndANewOneStartsAfresh) {
  LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  VirtualClock clock;
  LogindSession session(clock, logind.address());
  ASSERT_TRUE(ready(session));
  { auto dropped = session.events(); }
  // Opened only after the first stream has gone out of scope. The session must get past the
  // dropped one and still give this one exactly one event.
  auto kept = session.events();
  logind.emitManagerSignal("PrepareForSleep", "b", {true});
  ASSERT_TRUE(pumpUntil([&] { return kept.hasPending(); }, bound));
  EXPECT_EQ(drain(kept), std::vector<AutomationEvent>{AutomationEvent::screens(true)});
}

TEST(LogindSession, TheLidCoversTheBuiltInSensor) {
  LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  // Closed before the session starts, so the first reading alone has to find it; the opening
  // further down is heard as a change.
  logind.setManagerProperty("LidClosed", true);
  VirtualClock clock;
  LogindSession session(clock, logind.address());
  ASSERT_TRUE(ready(session));
  EXPECT_TRUE(session.isLidClosed());
  FakeAmbientLightSensor sensors;
  // Covered when either the lid is closed or the wrapped service says so. The three checks go
  // through lid closed, neither, and then the service alone.
  const LidCoveredSensor covered(sensors, session);
  EXPECT_TRUE(covered.isCovered());

  QSignalSpy lid(&session, &LogindSession::lidChanged);
  logind.setManagerProperty("LidClosed", false);
  ASSERT_TRUE(pumpUntil([&] { return !session.isLidClosed(); }, bound));
  EXPECT_FALSE(covered.isCovered());
  sensors.covered = true;  // the sensor service's own word still counts
  EXPECT_TRUE(covered.isCovered());
  EXPECT_EQ(lid.size(), 1);
}

// Each value would flip a state if it were converted loosely: text for Active and LidClosed, a
// number for LockedHint, and a string argument where PrepareForSleep carries a boolean.
TEST(LogindSession, ValuesOfTheWrongKindChangeNothing) {
  LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  VirtualClock clock;
  LogindSession session(clock, logind.address());
  ASSERT_TRUE(ready(session));
  auto events = session.events();
  logind.setSessionProperty("Active", QStringLiteral("no"));
  logind.setSessionProperty("LockedHint", 1);
  logind.setManagerProperty("LidClosed", QStringLiteral("yes"));
  logind.emitManagerSignal("PrepareForSleep", "s", {QStringLiteral("true")});
  // Signals arrive in the order sent: once this one is heard, the ones before it were too.
  logind.emitSessionSignal("Lock");
  ASSERT_TRUE(pumpUntil([&] { return session.isLocked(); }, bound));
  EXPECT_TRUE(session.isActive());
  EXPECT_FALSE(session.isLidClosed());
  EXPECT_FALSE(session.isAsleep());
  // The closing Lock signal puts nothing on this stream either, so even one event here would come
  // from a value that should have been ignored.
  EXPECT_FALSE(events.hasPending());
}

// Building a session without a bus must not fail. It then answers awake, unlocked, active and lid
// open, the values that hold nothing back in the classes that ask it.
TEST(LogindSession, WithoutABusEverythingStaysAsAnOrdinarySession) {
  VirtualClock clock;
  LogindSession session(clock, "unix:path=/nonexistent/bus");
  EXPECT_FALSE(session.isConnected());
  EXPECT_FALSE(session.isAsleep());
  EXPECT_FALSE(session.isLocked());
  EXPECT_TRUE(session.isActive());
  EXPECT_FALSE(session.isLidClosed());
}

TEST(SessionBoostConditions, SleepLockAndAnotherLoginForbidExtraBrightness) {
  LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  VirtualClock clock;
  LogindSession session(clock, logind.address());
  ASSERT_TRUE(ready(session));
  FakeXDRBoostService overlay;
  // Set to a value the session knows nothing about, to show that the overlay's own conditions come
  // through beside the session's.
  overlay.current.isLowPowerMode = true;
  SessionBoostConditions boost(overlay, session);
  auto changes = boost.changes();
  // Only sleep and lock vary; low power and the nominal thermal level must stay the same through
  // every step.
  const auto expected = [](bool asleep, bool locked) { return XDRConditions{asleep, locked, true, ThermalLevel::nominal}; };
  EXPECT_EQ(boost.conditions(), expected(false, false));

  struct Step {
    const char* what;
    std::function<void()> act;
    bool asleep, locked;
  };
  // The steps build on one another: each starts from the state the last one left, and the two
  // flags are what must hold after it. Losing the seat counts as locked, so "another login"
  // expects locked although no Lock signal was sent.
  const std::vector<Step> steps = {
      {"going to sleep", [&] { logind.emitManagerSignal("PrepareForSleep", "b", {true}); }, true, false},
      {"waking", [&] { logind.emitManagerSignal("PrepareForSleep", "b", {false}); }, false, false},
      {"locking", [&] { logind.emitSessionSignal("Lock"); }, false, true},
      {"unlocking", [&] { logind.emitSessionSignal("Unlock"); }, false, false},
      {"another login", [&] { logind.setSessionProperty("Active", false); }, false, true},
      {"back", [&] { logind.setSessionProperty("Active", true); }, false, false},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_TRUE(pumpUntil([&] { return changes.hasPending(); }, bound)) << step.what;
    // Empties the stream, so that the next step's wait is ended by that step's own change and not
    // by a leftover. How many events a step makes is left open.
    drain(changes);
    EXPECT_EQ(boost.conditions(), expected(step.asleep, step.locked)) << step.what;
  }
  // The overlay's own state and change events still count.
  overlay.current.isLocked = true;
  overlay.fireChange();
  EXPECT_TRUE(changes.hasPending());
  // The session is awake, unlocked and active again by now, so this lock comes from the overlay
  // alone: either side is enough.
  EXPECT_EQ(boost.conditions(), expected(false, true));
}

TEST(SessionBoostConditions, PassesTheRestThroughAndEndsFeedsWhoseConsumerWent) {
  VirtualClock clock;
  // With no bus the session adds no sleep or lock of its own, and what is seen here is the
  // overlay's doing.
  LogindSession session(clock, "unix:path=/nonexistent/bus");
  FakeXDRBoostService overlay;
  overlay.headroomMap[1] = EDRHeadroom{1, 2, true, false};
  SessionBoostConditions boost(overlay, session);
  EXPECT_EQ(boost.headrooms(), overlay.headroomMap);
  boost.setPrefersLift(true);
  boost.setBoost(1.5, 1);
  // The recorded call names display 1 first and the boost 1.5 second, the reverse of setBoost's
  // arguments; its last value matches the preference set just before.
  EXPECT_EQ(overlay.boostCalls, (std::vector<FakeXDRBoostService::BoostCall>{{1, 1.5, true}}));
  { auto dropped = boost.changes(); }
  overlay.fireChange();  // the dropped stream's feed ends here
  auto kept = boost.changes();
  // One feed is left, the kept stream's. A feed whose consumer has gone is ended by the next
  // change, which is why a change is fired before the count.
  EXPECT_EQ(boost.feeds(), 1u);
  overlay.fireChange();
  EXPECT_TRUE(kept.hasPending());
}

}  // namespace
}  // namespace tarnivox
