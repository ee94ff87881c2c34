/*
 * Covers event equality, the choice of one winning rule per slot, the baseline held for
 * applications, and the search for shadowed rules. Most tests feed events to an engine through
 * runSteps and compare the exact action list, so the order of actions is checked as well. The
 * engine keeps the last known power, focus and sleep states and the application that holds the
 * baseline, so a result depends on the events before it. The shadowing tests need no events: they
 * call a static function on a rule list.
 */
#include "AutomationTestSupport.hpp"

namespace tarnivox {
namespace {

using namespace automation_test;
using E = AutomationEvent;

const AutomationAction kCapture = AutomationAction::captureBaseline();
const AutomationAction kRestore = AutomationAction::restoreBaseline();

TEST(AutomationEvent, EqualityFollowsThePayload) {
  // No previous set means the earlier state is unknown; an empty one means nothing was online. The
  // engine treats these differently, so they must not compare equal.
  EXPECT_NE(E::displaysChanged(std::nullopt, {"a"}, {}), E::displaysChanged(std::set<std::string>{}, {"a"}, {}));
  EXPECT_EQ(E::clock(at(2026, 12, 16, 9, 5)), E::clock(at(2026, 12, 16, 9, 5)));
  EXPECT_NE(E::clock(at(2026, 12, 16, 9, 5)), E::clock(at(2026, 12, 16, 9, 6)));
  // The same two displays are listed in opposite order, so the hash may not depend on the order in
  // which they are given.
  EXPECT_EQ(std::hash<AutomationEvent>{}(E::displaysAsleep({{kDell, true}, {kLG, false}})),
            std::hash<AutomationEvent>{}(E::displaysAsleep({{kLG, false}, {kDell, true}})));
  const DisplayMode sixty{1, 1920, 1080, 1920, 1080, 60, true};
  DisplayMode fifty = sixty;
  // Only the refresh rate differs, which shows that it takes part in the comparison. A display
  // without a mode also differs from one that has a mode.
  fifty.refreshRate = 50;
  EXPECT_NE(OnlineDisplay(kDell, sixty), OnlineDisplay(kDell, fifty));
  EXPECT_NE(OnlineDisplay(kDell, sixty), OnlineDisplay(kDell));
}

TEST(AutomationEngine, TheLaterOfTwoRulesForOneApplicationWins) {
  auto rules = std::vector{rule(RuleTrigger::appActivated("com.a"), {.command = "first"}),
                           rule(RuleTrigger::appActivated("com.a"), {.command = "second"})};
  runSteps(rules, {{E::appActivated("com.a"), {run("second")}}, {E::appActivated("com.b"), {}}});
  // A disabled rule gives up its slot, so the earlier rule for the same application takes over.
  rules[1].isEnabled = false;
  runSteps(rules, {{E::appActivated("com.a"), {run("first")}}});
}

TEST(AutomationEngine, ApplicationBaselineIsCapturedOnceAndRestoredByTheLastApplication) {
  const auto rules = std::vector{rule(RuleTrigger::appActivated("com.a"), {.preset = preset(1), .command = "a"}),
                                 rule(RuleTrigger::appActivated("com.b"), {.preset = preset(2)})};
  AutomationEngine engine;
  // The baseline is captured before the first preset and not again when com.b takes over. From
  // then on com.b holds it, so com.a going inactive changes nothing and com.b going inactive
  // restores it. A second deactivation finds nothing held. Within one rule the preset comes before
  // the command.
  runSteps(rules,
           {
               {E::appActivated("com.a"), {kCapture, apply(1), run("a")}},
               {E::appActivated("com.b"), {apply(2)}},
               {E::appDeactivated("com.a"), {}},
               {E::appDeactivated("com.b"), {kRestore}},
               {E::appDeactivated("com.b"), {}},
           });
}

TEST(AutomationEngine, CommandOnlyApplicationRuleLeavesTheBaselineAlone) {
  const auto rules = std::vector{rule(RuleTrigger::appActivated("com.a"), {.preset = preset(1)}),
                                 rule(RuleTrigger::appActivated("com.term"), {.command = "ls"})};
  // One engine is used directly, so that its baseline holder can be read between events.
  AutomationEngine engine;
  engine.handle(E::appActivated("com.a"), rules);
  EXPECT_EQ(engine.handle(E::appActivated("com.term"), rules), std::vector{run("ls")});
  // A rule with only a command changes no display state, so com.a remains the holder and com.term
  // going inactive restores nothing.
  EXPECT_EQ(engine.baselineApp(), "com.a");
  EXPECT_EQ(engine.handle(E::appDeactivated("com.term"), rules), std::vector<AutomationAction>{});
}

TEST(AutomationEngine, OtherRulesFoldTheirPresetIntoAHeldBaseline) {
  const auto rules = std::vector{rule(RuleTrigger::appActivated("com.a"), {.preset = preset(1)}),
                                 rule(RuleTrigger::powerSource(true), {.preset = preset(2), .command = "x"})};
  // The first power report only sets the known state. Preset 2 then arrives while com.a holds the
  // baseline, so it is applied and also put into the baseline; otherwise the later restore would
  // undo it.
  runSteps(rules, {
                      {E::powerSource(false), {}},
                      {E::appActivated("com.a"), {kCapture, apply(1)}},
                      {E::powerSource(true), {apply(2), replace(2), run("x")}},
                      {E::appDeactivated("com.a"), {kRestore}},
                  });
}

TEST(AutomationEngine, PowerAndFocusFireOnChangesAndAtLaunchOnlyWhenAsked) {
  // atLaunch matters only for the first report of a kind, and each kind has its own: focus gets
  // its first report after four power events and still counts as new. The mains rule later fires
  // on a real change from battery.
  const auto rules = std::vector{
      rule(RuleTrigger::powerSource(true), {.command = "battery"}),
      rule(RuleTrigger::powerSource(false), {.command = "mains", .atLaunch = true}),
      rule(RuleTrigger::focus(true), {.command = "focus on"}),
      rule(RuleTrigger::focus(false), {.command = "focus off", .atLaunch = true}),
  };
  runSteps(rules, {
                      {E::powerSource(true), {}},  // first report, rule not atLaunch
                      {E::powerSource(true), {}},
                      {E::powerSource(false), {run("mains")}},
                      {E::powerSource(true), {run("battery")}},
                      {E::focus(false), {run("focus off")}},  // first report, atLaunch
                      {E::focus(false), {}},
                      {E::focus(true), {run("focus on")}},
                  });
}

TEST(AutomationEngine, ScreensSleepFiresOnChangesFromAwake) {
  const auto rules = std::vector{rule(RuleTrigger::screensSleep(true), {.command = "sleep"}),
                                 rule(RuleTrigger::screensSleep(false), {.command = "wake", .atLaunch = true})};
  // Screens are taken as awake from the start. A first report of awake is therefore no change,
  // even for an atLaunch rule, and a first report of asleep fires without atLaunch.
  runSteps(rules, {{E::screens(false), {}}, {E::screens(true), {run("sleep")}}, {E::screens(false), {run("wake")}}});
  runSteps(rules, {{E::screens(true), {run("sleep")}}});
}

TEST(AutomationEngine, ScreensSleepAlsoPutsTheKnownDisplaysToSleep) {
  // The first step makes the Dell known as awake. Screens going to sleep then marks it asleep too,
  // so its own later report is no change. The screens action comes first although the Dell rule
  // stands before it in the list.
  const auto rules = std::vector{rule(RuleTrigger::displaySleep(kDell, true), {.command = "dell asleep"}),
                                 rule(RuleTrigger::screensSleep(true), {.command = "screens asleep"}),
                                 rule(RuleTrigger::displaySleep(kDell, false), {.command = "dell awake"})};
  runSteps(rules, {
                      {E::displaysAsleep({{kDell, false}, {kLG, false}}), {}},
                      {E::screens(true), {run("screens asleep"), run("dell asleep")}},
                      {E::displaysAsleep({{kDell, true}}), {}},  // no change for the Dell
                      {E::displaysAsleep({{kDell, false}}), {run("dell awake")}},
                  });
}

TEST(AutomationEngine, DisplaySleepNeedsAKnownStateFirst) {
  // The first report of a display is only recorded, and atLaunch does not alter that. The rule for
  // asleep runs once the display has been seen awake.
  const auto rules = std::vector{rule(RuleTrigger::displaySleep(kDell, true), {.command = "asleep", .atLaunch = true}),
                                 rule(RuleTrigger::displaySleep(kDell, false), {.command = "awake"})};
  runSteps(rules, {
                      {E::displaysAsleep({{kDell, true}}), {}},
                      {E::displaysAsleep({{kDell, true}}), {}},
                      {E::displaysAsleep({{kDell, false}}), {run("awake")}},
                      {E::displaysAsleep({{kDell, true}}), {run("asleep")}},
                  });
}

TEST(AutomationEngine, DisplaySleepRulesFindTheirDisplayByIdentity) {
  // The Dell came back under another model number: recognised by vendor and serial.
  const DisplayIdentity dellAgain{"4268-99999-5678", "DELL U2720Q", false};
  // Rules name the Dell by its old identity while events use the new one. Presets 3 and 4 compete
  // for that display, so 4 wins; the LG has its own slot. No application holds a baseline, so
  // nothing is put into one.
  const auto rules = std::vector{rule(RuleTrigger::displaySleep(kDell, true), {.preset = preset(3)}),
                                 rule(RuleTrigger::displaySleep(kDell, true), {.preset = preset(4)}),
                                 rule(RuleTrigger::displaySleep(kLG, true), {.preset = preset(5)})};
  runSteps(rules, {
                      {E::displaysAsleep({{dellAgain, false}, {kLG, false}}), {}},
                      {E::displaysAsleep({{dellAgain, true}, {kLG, true}}), {apply(4), apply(5)}},
                  });
}

TEST(AutomationEngine, RuleWithoutPresetOrCommandStillHoldsItsSlot) {
  // The winner is chosen before looking at what it does. The later rule is empty, so the earlier
  // command is silenced, not used instead.
  const auto rules = std::vector{rule(RuleTrigger::focus(true), {.command = "x"}), rule(RuleTrigger::focus(true))};
  runSteps(rules, {{E::focus(false), {}}, {E::focus(true), {}}});
}

// A rule is reported when a later one covers all its days at the same time. Monday after every day
// takes only one day of seven, so the earlier rule still has days left; every day after Monday
// leaves it none. One minute of difference is enough to keep them apart.
TEST(AutomationEngine, ShadowedSchedules) {
  const auto everyDay = rule(RuleTrigger::schedule(8, 0));
  const auto monday = rule(RuleTrigger::schedule(8, 0, {2}));
  EXPECT_TRUE(AutomationEngine::shadowed({everyDay, monday}).empty());
  EXPECT_EQ(AutomationEngine::shadowed({monday, everyDay}), std::set{monday.id});
  const auto weekdays = rule(RuleTrigger::schedule(8, 0, {2, 3, 4, 5, 6}));
  EXPECT_EQ(AutomationEngine::shadowed({monday, weekdays}), std::set{monday.id});
  EXPECT_TRUE(AutomationEngine::shadowed({weekdays, monday}).empty());
  EXPECT_TRUE(AutomationEngine::shadowed({monday, rule(RuleTrigger::schedule(8, 1))}).empty());
}

TEST(AutomationEngine, ShadowingNeedsTheSameKindAndAnEnabledLaterRule) {
  const auto connected = rule(RuleTrigger::displayConnected("k"));
  const auto disconnected = rule(RuleTrigger::displayDisconnected("k"));
  const auto connectedAgain = rule(RuleTrigger::displayConnected("k"));
  const auto disabledAgain = rule(RuleTrigger::displayConnected("k"), {.enabled = false});
  // Neither a disabled later rule nor a disabled earlier one leads to a report. In the last of
  // these checks an unrelated rule stands between the two, so they need not be neighbours.
  EXPECT_TRUE(AutomationEngine::shadowed({connected, disconnected}).empty());
  EXPECT_TRUE(AutomationEngine::shadowed({connected, disabledAgain}).empty());
  EXPECT_TRUE(AutomationEngine::shadowed({disabledAgain, connected}).empty());
  EXPECT_EQ(AutomationEngine::shadowed({connected, disconnected, connectedAgain}), std::set{connected.id});

  const auto a = rule(RuleTrigger::appActivated("com.a"));
  const auto b = rule(RuleTrigger::appActivated("com.b"));
  const auto battery = rule(RuleTrigger::powerSource(true));
  const auto mains = rule(RuleTrigger::powerSource(false));
  // Different applications, and the two opposite power states, are separate slots.
  EXPECT_TRUE(AutomationEngine::shadowed({a, b, battery, mains}).empty());
}

TEST(AutomationEngine, ShadowingOfDisplayRulesMatchesIdentities) {
  const DisplayIdentity dellAgain{"4268-99999-5678", "DELL U2720Q", false};
  const auto entered = rule(RuleTrigger::displayMode(kDell, ModeCondition::resolution(3840, 2160), true));
  const auto enteredAgain = rule(RuleTrigger::displayMode(dellAgain, ModeCondition::resolution(3840, 2160), true));
  const auto left = rule(RuleTrigger::displayMode(dellAgain, ModeCondition::resolution(3840, 2160), false));
  const auto otherCondition = rule(RuleTrigger::displayMode(kDell, ModeCondition::aspectAtLeast(16, 9), true));
  // The identity matches by vendor and serial, so the first rule is shadowed by the last. The
  // aspect rule is not, although at run time it shares their slot: at 1920x1080 it can still win,
  // because the 3840x2160 condition is not met. The leave rule differs in direction.
  EXPECT_EQ(AutomationEngine::shadowed({entered, left, otherCondition, enteredAgain}), std::set{entered.id});
  const auto asleep = rule(RuleTrigger::displaySleep(kDell, true));
  const auto lgAsleep = rule(RuleTrigger::displaySleep(kLG, true));
  const auto asleepAgain = rule(RuleTrigger::displaySleep(dellAgain, true));
  EXPECT_EQ(AutomationEngine::shadowed({asleep, lgAsleep, asleepAgain}), std::set{asleep.id});
}

}  // namespace
}  // namespace tarnivox
