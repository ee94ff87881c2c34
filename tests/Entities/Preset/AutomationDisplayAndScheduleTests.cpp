/*
 * Runs the automation engine against schedule, connection and display-mode rules. A test builds a
 * rule list, feeds events to an engine in order and compares the returned actions step by step.
 * The engine carries its last clock tick and the display modes it has seen from one event to the
 * next, so the order of steps matters. Its first event of a kind counts as the launch report,
 * where a schedule rule for an earlier time, or a display rule for a state already present, needs
 * atLaunch to fire.
 */
#include "AutomationTestSupport.hpp"

namespace tarnivox {
namespace {

using namespace automation_test;
using E = AutomationEvent;
using Keys = std::set<std::string>;

// 2026-12-14 is a Monday (weekday 2), 2026-12-15 a Tuesday.
TEST(AutomationSchedule, TwoRulesAtTheSameTimeFireTheLaterOnceAMinute) {
  // Both rules are due at 07:00, but they share one slot and the later in the list takes it. The
  // repeated 07:00 tick gives nothing, because that minute has already been dealt with.
  const auto rules = std::vector{rule(RuleTrigger::schedule(7, 0), {.command = "first"}),
                                 rule(RuleTrigger::schedule(7, 0), {.command = "second"})};
  runSteps(rules, {
                      {E::clock(at(2026, 12, 14, 6, 59)), {}},
                      {E::clock(at(2026, 12, 14, 7, 0)), {run("second")}},
                      {E::clock(at(2026, 12, 14, 7, 0)), {}},
                      {E::clock(at(2026, 12, 14, 7, 1)), {}},
                  });
}

TEST(AutomationSchedule, AfterSleepOnlyTheMostRecentMissedTimeFiresOnce) {
  // The tick at 22:57 uses up the launch case, so 22:58 is an ordinary previous tick. Between it
  // and Tuesday 06:10 lie both 23:30 and 05:00. Only 05:00, the nearer to now, runs; 23:30 is
  // dropped and not caught up a minute later.
  const auto rules = std::vector{rule(RuleTrigger::schedule(23, 30), {.command = "23:30"}),
                                 rule(RuleTrigger::schedule(5, 0), {.command = "05:00"})};
  runSteps(rules, {
                      {E::clock(at(2026, 12, 14, 22, 57)), {}},
                      {E::clock(at(2026, 12, 14, 22, 58)), {}},
                      {E::clock(at(2026, 12, 15, 6, 10)), {run("05:00")}},
                      {E::clock(at(2026, 12, 15, 6, 11)), {}},
                  });
}

TEST(AutomationSchedule, AGapLongerThanADayLooksBackOnlyADay) {
  // 06:30 on Mondays: Monday 06:30 lies after the previous tick but more than a day before now.
  const auto rules = std::vector{rule(RuleTrigger::schedule(6, 30, {2}), {.command = "monday"})};
  // Tuesday 07:00 is 24 hours 30 minutes after Monday 06:30, so the rule is out of reach although
  // no tick has come since Sunday.
  runSteps(rules, {
                      {E::clock(at(2026, 12, 13, 6, 0)), {}},
                      {E::clock(at(2026, 12, 13, 6, 1)), {}},
                      {E::clock(at(2026, 12, 15, 7, 0)), {}},
                  });
  // With the last tick an hour earlier, at Tuesday 06:00, Monday 06:30 is 23 hours 30 minutes back
  // and still fires.
  runSteps(rules, {
                      {E::clock(at(2026, 12, 13, 6, 0)), {}},
                      {E::clock(at(2026, 12, 13, 6, 1)), {}},
                      {E::clock(at(2026, 12, 15, 6, 0)), {run("monday")}},
                  });
}

TEST(AutomationSchedule, FirstTickAfterLaunch) {
  // A row gives the engine's very first tick, one rule and whether that tick fires it. The name
  // appears in the failure trace.
  struct Case {
    const char* name;
    DateComponents firstTick;
    RuleTrigger trigger;
    bool atLaunch;
    bool fires;
  };
  // Weekdays are tested against the day of the due time, not the day of the tick. At Tuesday 00:10
  // the last 23:30 was Monday's, 40 minutes ago, so a rule for weekday 2 fires and one for weekday
  // 3 does not. A rule due in the very minute of the first tick needs no atLaunch.
  const Case cases[] = {
      {"past time without atLaunch", at(2026, 12, 14, 9, 0), RuleTrigger::schedule(8, 0), false, false},
      {"past time with atLaunch", at(2026, 12, 14, 9, 0), RuleTrigger::schedule(8, 0), true, true},
      {"this very minute", at(2026, 12, 14, 8, 0), RuleTrigger::schedule(8, 0), false, true},
      {"Monday 23:30 seen on Tuesday", at(2026, 12, 15, 0, 10), RuleTrigger::schedule(23, 30, {2}), true, true},
      {"Tuesday 23:30 not yet", at(2026, 12, 15, 0, 10), RuleTrigger::schedule(23, 30, {3}), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rules = std::vector{rule(c.trigger, {.command = "x", .atLaunch = c.atLaunch})};
    // A new engine per row is needed, since only an engine's first tick gets the launch treatment.
    AutomationEngine engine;
    EXPECT_EQ(engine.handle(E::clock(c.firstTick), rules).size(), c.fires ? 1u : 0u);
    // One minute later nothing may run: a rule that fired must not repeat, and one held back at
    // launch must not be caught up. The minutes in the table are 0 or 10, so adding one never has
    // to carry into the hour.
    auto next = c.firstTick;
    *next.minute += 1;
    EXPECT_TRUE(engine.handle(E::clock(next), rules).empty());
  }
}

TEST(AutomationSchedule, AWinnerThatMayNotFireAtLaunchBlocksTheOthers) {
  // At 09:00 the most recent past time is 08:00, so that rule wins first and only then is its
  // atLaunch checked. As it has none, nothing runs; the 07:00 rule does not step in, even though
  // it may fire at launch.
  const auto rules = std::vector{rule(RuleTrigger::schedule(7, 0), {.command = "07:00", .atLaunch = true}),
                                 rule(RuleTrigger::schedule(8, 0), {.command = "08:00"})};
  runSteps(rules, {{E::clock(at(2026, 12, 14, 9, 0)), {}}});
}

TEST(AutomationSchedule, WallClockGoingBackCountsOnlyTheCurrentMinute) {
  // When the clock drops from 10:00 to 08:59, only the minute 08:59 is considered. Looking back a
  // whole day from there would find the previous day's 09:30 and run it wrongly. From 08:59 on,
  // ticks count forward again, so 09:00 fires as usual.
  const auto rules = std::vector{rule(RuleTrigger::schedule(9, 30), {.command = "09:30"}),
                                 rule(RuleTrigger::schedule(9, 0), {.command = "09:00"})};
  runSteps(rules, {
                      {E::clock(at(2026, 12, 14, 10, 0)), {}},
                      {E::clock(at(2026, 12, 14, 8, 59)), {}},
                      {E::clock(at(2026, 12, 14, 9, 0)), {run("09:00")}},
                  });
}

TEST(AutomationSchedule, ATimeSkippedByDaylightSavingFiresAtTheNextTick) {
  // The wall clock jumps from 01:59 to 03:00 and never shows 02:30. Measured by calendar fields,
  // the gap is 61 minutes and contains 02:30, so the rule runs at 03:00.
  const auto rules = std::vector{rule(RuleTrigger::schedule(2, 30), {.command = "02:30"})};
  runSteps(rules, {
                      {E::clock(at(2026, 3, 29, 1, 58)), {}},
                      {E::clock(at(2026, 3, 29, 1, 59)), {}},
                      {E::clock(at(2026, 3, 29, 3, 0)), {run("02:30")}},
                  });
}

TEST(AutomationSchedule, DatesRollOverLikeACalendar) {
  // Day 0 of January is 31 December; month 13 is January of the next year.
  const auto rules = std::vector{rule(RuleTrigger::schedule(23, 59), {.command = "x"})};
  // Both second ticks name 31 December 2026 at 23:59, one minute after the first, so the rule
  // fires as on any ordinary step.
  runSteps(rules, {{E::clock(at(2026, 12, 31, 23, 58)), {}}, {E::clock(at(2027, 1, 0, 23, 59)), {run("x")}}});
  runSteps(rules, {{E::clock(at(2026, 12, 31, 23, 58)), {}}, {E::clock(at(2026, 13, 0, 23, 59)), {run("x")}}});
}

TEST(AutomationSchedule, WithoutAFullDateOnlyTheExactTimeMatches) {
  // The 07:00 rule has atLaunch, yet stays silent at the 08:00 ticks below: without a full date
  // the engine cannot look back to an earlier time.
  const auto rules = std::vector{rule(RuleTrigger::schedule(8, 0, {2}), {.command = "monday"}),
                                 rule(RuleTrigger::schedule(8, 0, {3}), {.command = "tuesday"}),
                                 rule(RuleTrigger::schedule(7, 0), {.command = "seven", .atLaunch = true})};
  // The fields are year, month, day, weekday, hour and minute. A weekday given without a date is
  // enough for a weekday rule; with no weekday at all, neither the Monday nor the Tuesday rule can
  // match. Month and day without a year still count as an incomplete date.
  const DateComponents monday8{std::nullopt, std::nullopt, std::nullopt, 2, 8, 0};
  const DateComponents noWeekday8{std::nullopt, std::nullopt, std::nullopt, std::nullopt, 8, 0};
  const DateComponents seven{std::nullopt, 12, 14, std::nullopt, 7, 0};
  runSteps(rules, {{E::clock(monday8), {run("monday")}}});
  runSteps(rules, {{E::clock(noWeekday8), {}}});
  runSteps(rules, {{E::clock(seven), {run("seven")}}});
}

TEST(AutomationSchedule, TimesOutsideTheDayNeverFire) {
  // 24:00 must not turn into 00:00 of the next day, nor 0:60 into 01:00, which is why those
  // minutes are ticked below. The extreme values would overflow if they were multiplied into
  // minutes before a range check.
  const auto rules = std::vector{rule(RuleTrigger::schedule(24, 0), {.command = "24"}),
                                 rule(RuleTrigger::schedule(0, 60), {.command = "60"}),
                                 rule(RuleTrigger::schedule(INT64_MAX, INT64_MIN), {.command = "huge"})};
  runSteps(rules, {{E::clock(at(2026, 12, 14, 23, 59)), {}}, {E::clock(at(2026, 12, 15, 0, 0)), {}},
                   {E::clock(at(2026, 12, 15, 1, 0)), {}}});
  // Fields beyond any calendar form no date: only an exact hour and minute could match.
  const DateComponents huge{INT64_MAX, INT64_MIN, INT64_MAX, std::nullopt, 0, 0};
  runSteps(rules, {{E::clock(huge), {}}});
}

// Connections.

TEST(AutomationConnection, FirstReportFiresOnlyAtLaunchRules) {
  // With no previous set, the present state itself is judged. "on2" is online and "off2" is
  // absent, and both rules have atLaunch, so both run. The last rule has it too, but waits for
  // "on" to be absent while it is online.
  const auto rules = std::vector{
      rule(RuleTrigger::displayConnected("on"), {.command = "on"}),
      rule(RuleTrigger::displayConnected("on2"), {.command = "on2", .atLaunch = true}),
      rule(RuleTrigger::displayDisconnected("off"), {.command = "off"}),
      rule(RuleTrigger::displayDisconnected("off2"), {.command = "off2", .atLaunch = true}),
      rule(RuleTrigger::displayDisconnected("on"), {.command = "never", .atLaunch = true}),
  };
  runSteps(rules, {{E::displaysChanged(std::nullopt, {"on", "on2"}, {}), {run("on2"), run("off2")}}});
}

TEST(AutomationConnection, ChangesAgainstThePreviousSet) {
  // An empty previous set is a known state, unlike nullopt, so "k" fires without atLaunch. The
  // comparison uses the previous set carried by the event: "j" was in no earlier report, yet its
  // loss in the last step fires. "k" also goes there, but no rule waits for that.
  const auto rules = std::vector{
      rule(RuleTrigger::displayConnected("k"), {.command = "k first"}),
      rule(RuleTrigger::displayDisconnected("j"), {.command = "j gone"}),
      rule(RuleTrigger::displayConnected("k"), {.command = "k"}),
      rule(RuleTrigger::displayConnected("m"), {.command = "m"}),
  };
  runSteps(rules, {
                      {E::displaysChanged(Keys{}, {"k"}, {}), {run("k")}},  // nothing was online: j was not
                      {E::displaysChanged(Keys{"k"}, {"k"}, {}), {}},
                      {E::displaysChanged(Keys{"j", "k"}, {"m"}, {}), {run("j gone"), run("m")}},
                  });
}

// Display modes.

OnlineDisplay showing(const DisplayIdentity& display, std::int64_t width, std::int64_t height) {
  // Both size pairs are equal and the refresh rate is fixed, so test modes differ in nothing but
  // their size.
  return OnlineDisplay(display, DisplayMode{1, width, height, width, height, 60, true});
}

// Derives the set of current keys from the displays themselves, so the two parts of the event
// cannot disagree. The keys are gathered before the list is moved away. The caller supplies the
// previous set, with nullopt for a first report.
AutomationEvent displays(std::optional<Keys> old, std::vector<OnlineDisplay> online) {
  Keys now;
  for (const auto& d : online) now.insert(d.identity.hardwareKey);
  return E::displaysChanged(std::move(old), std::move(now), std::move(online));
}

TEST(AutomationMode, EnteringOneModeAndLeavingAnotherBothFireInListOrder) {
  const auto rules = std::vector{
      rule(RuleTrigger::displayMode(kDell, ModeCondition::resolution(2560, 1440), true), {.command = "enter 1440"}),
      rule(RuleTrigger::displayMode(kDell, ModeCondition::resolution(1920, 1080), false), {.command = "leave 1080"}),
  };
  // The same Dell stays online throughout, so only its mode changes. Going from 1920x1080 to
  // 2560x1440 fulfils one condition and ends the other; repeating the mode is no transition.
  const Keys online{kDell.hardwareKey};
  runSteps(rules, {
                      {displays(std::nullopt, {showing(kDell, 1920, 1080)}), {}},
                      {displays(online, {showing(kDell, 2560, 1440)}), {run("enter 1440"), run("leave 1080")}},
                      {displays(online, {showing(kDell, 2560, 1440)}), {}},
                  });
}

TEST(AutomationMode, ReconnectingInTheModeEntersItAgain) {
  // 3440:1440 is about 2.39, above 21:9 at about 2.33. Being absent ends the mode, so coming back
  // in it counts as entering again.
  const auto rules =
      std::vector{rule(RuleTrigger::displayMode(kDell, ModeCondition::aspectAtLeast(21, 9), true), {.command = "wide"})};
  runSteps(rules, {
                      {displays(std::nullopt, {}), {}},
                      {displays(Keys{}, {showing(kDell, 3440, 1440)}), {run("wide")}},
                      {displays(Keys{kDell.hardwareKey}, {}), {}},
                      {displays(Keys{}, {showing(kDell, 3440, 1440)}), {run("wide")}},
                  });
}

TEST(AutomationMode, ReconnectingInAnotherModeLeavesTheLastSeenOne) {
  // Disappearing is not leaving a mode, but the last seen mode is kept. The Dell goes away at
  // 3840x2160 and returns at 1920x1080, and the rule fires on that return, once.
  const auto rules = std::vector{
      rule(RuleTrigger::displayMode(kDell, ModeCondition::resolution(3840, 2160), false), {.command = "left 4k"})};
  runSteps(rules, {
                      {displays(std::nullopt, {showing(kDell, 3840, 2160)}), {}},
                      {displays(Keys{kDell.hardwareKey}, {showing(kLG, 1920, 1080)}), {}},  // Dell gone: nothing
                      {displays(Keys{kLG.hardwareKey}, {showing(kDell, 1920, 1080)}), {run("left 4k")}},
                      {displays(Keys{kDell.hardwareKey}, {showing(kDell, 1920, 1080)}), {}},
                  });
}

TEST(AutomationMode, FirstReportCountsThePresentStateForAtLaunchRules) {
  // The Dell is in its mode and the LG is outside the second rule's mode, so both atLaunch rules
  // count as met. The third condition holds as well, but without atLaunch it stays silent.
  const auto rules = std::vector{
      rule(RuleTrigger::displayMode(kDell, ModeCondition::resolution(3840, 2160), true), {.command = "in", .atLaunch = true}),
      rule(RuleTrigger::displayMode(kLG, ModeCondition::resolution(3840, 2160), false), {.command = "out", .atLaunch = true}),
      rule(RuleTrigger::displayMode(kLG, ModeCondition::resolution(1920, 1080), true), {.command = "not at launch"}),
  };
  runSteps(rules, {{displays(std::nullopt, {showing(kDell, 3840, 2160), showing(kLG, 1920, 1080)}),
                    {run("in"), run("out")}}});
}

TEST(AutomationMode, ARuleAddedBetweenChangesComparesWithThePreviousDisplays) {
  // No display rule exists at the first report, so the engine has to remember modes whatever the
  // rules are. It is called directly because runSteps keeps one rule list for all its steps.
  auto rules = std::vector{rule(RuleTrigger::powerSource(true))};
  AutomationEngine engine;
  EXPECT_TRUE(engine.handle(displays(std::nullopt, {showing(kDell, 1920, 1080)}), rules).empty());
  rules.push_back(rule(RuleTrigger::displayMode(kDell, ModeCondition::resolution(3840, 2160), true), {.command = "4k"}));
  EXPECT_EQ(engine.handle(displays(Keys{kDell.hardwareKey}, {showing(kDell, 3840, 2160)}), rules),
            std::vector{run("4k")});
}

TEST(AutomationMode, OneRulePerDisplayAndDirectionWhateverItsCondition) {
  // Going from 1920x1200, a ratio of 1.6, to 3840x2160, about 1.78, enters both Dell conditions.
  // They share one slot, so the later rule wins; the LG has a slot of its own.
  const auto rules = std::vector{
      rule(RuleTrigger::displayMode(kDell, ModeCondition::aspectAtLeast(16, 9), true), {.command = "16:9"}),
      rule(RuleTrigger::displayMode(kDell, ModeCondition::resolution(3840, 2160), true), {.command = "4k"}),
      rule(RuleTrigger::displayMode(kLG, ModeCondition::resolution(3840, 2160), true), {.command = "lg 4k"}),
  };
  runSteps(rules, {
                      {displays(std::nullopt, {showing(kDell, 1920, 1200), showing(kLG, 1920, 1200)}), {}},
                      {displays(Keys{kDell.hardwareKey, kLG.hardwareKey},
                                {showing(kDell, 3840, 2160), showing(kLG, 3840, 2160)}),
                       {run("4k"), run("lg 4k")}},
                  });
}

TEST(AutomationMode, AbsentModeSatisfiesNoCondition) {
  // The Dell stays online but reports no mode. That fails the 16:9 condition it met before, so it
  // counts as leaving, whereas a display that goes offline triggers no leave rule.
  const auto rules = std::vector{
      rule(RuleTrigger::displayMode(kDell, ModeCondition::aspectAtLeast(16, 9), false), {.command = "left"})};
  runSteps(rules, {
                      {displays(std::nullopt, {showing(kDell, 1920, 1080)}), {}},
                      {displays(Keys{kDell.hardwareKey}, {OnlineDisplay(kDell)}), {run("left")}},
                  });
}

TEST(AutomationDisplays, ConnectionActionsComeBeforeModeActions) {
  // The mode rule stands first in the list, yet preset 2 of the connection rule is applied before
  // preset 1. List order decides only within each of the two groups.
  const auto rules = std::vector{
      rule(RuleTrigger::displayMode(kDell, ModeCondition::resolution(3840, 2160), true), {.preset = preset(1)}),
      rule(RuleTrigger::displayConnected(kDell.hardwareKey), {.preset = preset(2)}),
  };
  runSteps(rules, {
                      {displays(std::nullopt, {}), {}},
                      {displays(Keys{}, {showing(kDell, 3840, 2160)}), {apply(2), apply(1)}},
                  });
}

}  // namespace
}  // namespace tarnivox
