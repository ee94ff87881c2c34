// The rule editor's state: taking rules apart and saving them again, when a rule is complete,
// which displays the menus offer and how the display and condition settle; and the mode
// condition pickers' entries and toggles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../PageTestValues.hpp"
#include "Screens/MainWindow/Rules/RuleEditorState.hpp"
#include "Screens/MainWindow/Studio/ModeConditionToggles.hpp"
#include "Widgets/ModeConditionPicker/ModeConditionPicker.hpp"

namespace tarnivox {
namespace {

using ::testing::ElementsAre;
using Kind = RuleEditorState::Kind;

using pages_test::kPanel;
using pages_test::kMonitor;

// The arguments run from logical size to pixel size. The 60 and the closing flag are the same for
// all modes made here, so two modes can differ only in id and sizes.
DisplayMode mode(std::int32_t id, std::int64_t width, std::int64_t height, std::int64_t pixelWidth,
                 std::int64_t pixelHeight) {
  return {id, width, height, pixelWidth, pixelHeight, 60, true};
}

// Each side has twice as many pixels as logical units: 1512 × 2 = 3024 and 982 × 2 = 1964.
// Resolution conditions are compared with the pixel size, so the tests expect 3024 × 1964.
const DisplayMode kPanelMode = mode(1, 1512, 982, 3024, 1964);

// The key appears both in the entry and in its identity, and the two must agree. The second mode
// is one the panel offers but is not using.
RuleEditorDisplays::Online panel() {
  return {kPanel, "Built-in Display", DisplayIdentity(kPanel, "Built-in Display", true),
          {kPanelMode, mode(2, 1800, 1169, 3600, 2338)}, kPanelMode};
}

// Pixels and logical units are equal here. The spare 1920 × 1080 mode matters: the panel has none
// like it, so it can show whether a resolution survives a change of display.
RuleEditorDisplays::Online monitor() {
  const auto current = mode(3, 2560, 1440, 2560, 1440);
  return {kMonitor, "DELL U2720Q", DisplayIdentity(kMonitor, "DELL U2720Q", false),
          {current, mode(4, 1920, 1080, 1920, 1080)}, current};
}

// Each call draws a new id, so two calls give two different presets. Keep the returned value
// wherever a rule and a preset list must refer to the same one.
Preset work() { return {Uuid::random(), "Работа", {}}; }

// Makes an editor whose preset is already valid, because the rule's preset id comes from the very
// list that is passed in. Completeness then depends on the trigger and the displays alone, which
// are what the callers vary.
RuleEditorState editor(RuleTrigger trigger, std::vector<RuleEditorDisplays::Online> online = {panel()},
                       std::map<std::string, std::string> known = {}) {
  const auto preset = work();
  return RuleEditorState(Rule(Uuid::random(), true, std::move(trigger), preset.id), {preset}, false,
                         {std::move(online), std::move(known)});
}

TEST(RuleEditorState, EveryTriggerComesBackAsItWasSaved) {
  const auto preset = work();
  const DisplayIdentity panelIdentity(kPanel, "Built-in Display", true);
  const std::vector<RuleTrigger> triggers{
      RuleTrigger::displayConnected(kPanel),
      RuleTrigger::displayDisconnected(kMonitor),
      RuleTrigger::displayMode(panelIdentity, ModeCondition::resolution(3024, 1964), true),
      RuleTrigger::displayMode(panelIdentity, ModeCondition::aspectAtLeast(21, 9), false),
      RuleTrigger::appActivated("org.example.Editor.desktop"),
      RuleTrigger::schedule(7, 5, {1, 2}),
      RuleTrigger::schedule(2, 30, {}),
      RuleTrigger::powerSource(true),
      RuleTrigger::powerSource(false),
      RuleTrigger::focus(true),
      RuleTrigger::focus(false),
      RuleTrigger::screensSleep(true),
      RuleTrigger::screensSleep(false),
      RuleTrigger::displaySleep(panelIdentity, true),
      RuleTrigger::displaySleep(DisplayIdentity(kMonitor, "DELL U2720Q", false), false),
  };
  for (const auto& trigger : triggers) {
    // The at-launch flag is set except for the kinds that have no launch chip. For those saved()
    // drops the flag, so a rule carrying true could not come back equal.
    const Rule rule(Uuid::random(), false, trigger, preset.id, std::string("echo hi"),
                    trigger.kind() == RuleTrigger::Kind::appActivated || trigger.kind() == RuleTrigger::Kind::screensSleep ||
                            trigger.kind() == RuleTrigger::Kind::displaySleep
                        ? std::nullopt
                        : std::optional<bool>(true));
    // The monitor is only known, not online. The disconnect trigger and the second display sleep
    // trigger therefore also check that an offline display survives the trip.
    RuleEditorState state(rule, {preset}, false, {{panel()}, {{kMonitor, "DELL U2720Q"}}});
    // Settling runs first because it may replace a choice; here it has to leave each valid one
    // alone.
    state.settleSelection();
    const auto saved = state.saved();
    ASSERT_TRUE(saved) << rule.toJson().dump();
    EXPECT_EQ(saved->toJson(), rule.toJson());
  }
  // A false at-launch flag and an empty command beside a preset are not stored.
  const Rule quiet(Uuid::random(), true, RuleTrigger::focus(true), preset.id, std::string(""), false);
  // Neither displays nor settling are needed, since a focus trigger refers to no display.
  const auto saved = RuleEditorState(quiet, {preset}, false, {}).saved();
  ASSERT_TRUE(saved);
  // The id is reused because a random one would make the two rules differ; the command and the
  // flag are left out on purpose.
  EXPECT_EQ(saved->toJson(), Rule(quiet.id, true, quiet.trigger, preset.id).toJson());
}

TEST(RuleEditorState, SaveStaysOffWhileTheRuleIsIncomplete) {
  struct Case {
    const char* what;
    std::function<void(RuleEditorState&)> change;
  };
  const std::vector<Case> cases{
      {"a deleted preset with a command",
       [](RuleEditorState& s) {
         // The random id matches nothing in the preset list. The command does not make up for it:
         // an id that leads nowhere blocks saving, whereas no id at all beside a command is
         // accepted, as shown further down.
         s.presetID = Uuid::random();
         s.command = QStringLiteral("echo hi");
       }},
      {"no preset and a command of spaces",
       [](RuleEditorState& s) {
         s.presetID.reset();
         s.command = QStringLiteral(" \n\t ");
       }},
      {"connected with nothing online or known",
       [](RuleEditorState& s) {
         // The key has to be cleared as well as the displays. Settling keeps a key it does not
         // recognise, so the old one would still count as a choice.
         s.displays = {};
         s.displayKey.clear();
         s.settleSelection();
       }},
      {"modeEntered on a display neither online nor saved",
       [](RuleEditorState& s) {
         // The condition is filled in by hand so that the display is the one thing missing. There
         // is no settling here, since that could replace the monitor with the online panel.
         s.kind = Kind::modeEntered;
         s.condition = ModeCondition::aspectAtLeast(16, 9);
         s.displayKey = kMonitor;
       }},
      {"app without an application", [](RuleEditorState& s) { s.kind = Kind::app; }},
  };
  for (const auto& c : cases) {
    // A fresh editor per case keeps one change from leaking into the next. Checking that it is
    // complete beforehand shows that the change itself is what stops the saving.
    auto state = editor(RuleTrigger::displayConnected(kPanel));
    ASSERT_TRUE(state.trigger()) << c.what;
    c.change(state);
    EXPECT_FALSE(state.trigger()) << c.what;
    EXPECT_FALSE(state.saved()) << c.what;
  }
  // No preset with a real command is complete; the command is stored trimmed.
  auto state = editor(RuleTrigger::displayConnected(kPanel));
  state.presetID.reset();
  state.command = QStringLiteral("  echo hi \n");
  ASSERT_TRUE(state.saved());
  EXPECT_EQ(state.saved()->command, "echo hi");
}

TEST(RuleEditorState, SettlingPicksADisplayAndACondition) {
  // A new rule gets the first online display.
  auto fresh = editor(RuleTrigger::displayConnected(""));
  fresh.settleSelection();
  EXPECT_EQ(fresh.displayKey, kPanel);
  // Nothing online: the known display whose name sorts first.
  auto offline = editor(RuleTrigger::displayConnected(""), {}, {{"k2", "Б"}, {"k1", "А"}});
  offline.settleSelection();
  EXPECT_EQ(offline.displayKey, "k1");
  EXPECT_THAT(offline.displayOptions(), ElementsAre(RuleDisplayOption{"k1", QStringLiteral("А")},
                                                    RuleDisplayOption{"k2", QStringLiteral("Б")}));
  // Mode kinds: the current resolution of the online display, else 16:9 or wider.
  auto entered = editor(RuleTrigger::displayConnected(kPanel));
  // Assigning the kind does not touch the condition; settleSelection() fills it in afterwards.
  entered.kind = Kind::modeEntered;
  entered.settleSelection();
  ASSERT_TRUE(entered.condition);
  EXPECT_EQ(entered.condition->toJson(), ModeCondition::resolution(3024, 1964).toJson());
  // The monitor is known but offline, so it has no current mode to take a resolution from.
  auto left = editor(RuleTrigger::displayConnected(kMonitor), {}, {{kMonitor, "DELL U2720Q"}});
  left.kind = Kind::modeLeft;
  left.settleSelection();
  ASSERT_TRUE(left.condition);
  EXPECT_EQ(left.condition->toJson(), ModeCondition::aspectAtLeast(16, 9).toJson());
  // An offline known display is not offered to the sleep kinds: the first online one is.
  auto asleep = editor(RuleTrigger::displayConnected(kMonitor), {panel()}, {{kMonitor, "DELL U2720Q"}});
  // Settling twice shows that the same key can be valid for one kind and not for another: the
  // connection kinds accept a known offline display.
  asleep.settleSelection();
  EXPECT_EQ(asleep.displayKey, kMonitor);
  asleep.kind = Kind::displayAsleep;
  asleep.settleSelection();
  EXPECT_EQ(asleep.displayKey, kPanel);
  // An unknown key stays listed as "Неизвестный экран".
  auto unknown = editor(RuleTrigger::displayDisconnected("9-9-9"), {});
  // An empty key is replaced when settling, but one that is filled in and merely unknown is kept,
  // so opening an old rule does not quietly point it at another display.
  unknown.settleSelection();
  EXPECT_EQ(unknown.displayKey, "9-9-9");
  EXPECT_THAT(unknown.displayOptions(), ElementsAre(RuleDisplayOption{"9-9-9", QStringLiteral("Неизвестный экран")}));
}

TEST(RuleEditorState, ASavedIdentityIsKeptOfferedAndFollowedToANewKey) {
  const DisplayIdentity dell(kMonitor, "DELL U2720Q", false);
  // Offline: offered with its known name and saved unchanged.
  auto offline = editor(RuleTrigger::displaySleep(dell, true), {panel()}, {{kMonitor, "Мой DELL"}});
  offline.settleSelection();
  EXPECT_EQ(offline.displayKey, kMonitor);
  // The option shows the known name, not the one inside the saved identity, and stands after the
  // online panel.
  EXPECT_EQ(offline.modeDisplayOptions().back(),
            (RuleDisplayOption{kMonitor, QStringLiteral("Мой DELL — не подключён")}));
  // The display's other name must not reach the stored rule: the trigger still holds the identity
  // with "DELL U2720Q".
  EXPECT_EQ(offline.saved()->trigger, RuleTrigger::displaySleep(dell, true));
  // Back under another key: settling moves to it and the saved identity is what is stored.
  auto moved = monitor();
  // The key changes in the entry and in the identity alike, while the name and the flag stay as
  // they are in the saved identity.
  moved.key = "4268-201-22";
  moved.identity = DisplayIdentity("4268-201-22", "DELL U2720Q", false);
  auto back = editor(RuleTrigger::displayMode(dell, ModeCondition::resolution(2560, 1440), true), {panel(), moved});
  back.settleSelection();
  EXPECT_EQ(back.displayKey, "4268-201-22");
  // The selection uses the new key, yet the identity handed out for saving is the old one, key
  // included.
  EXPECT_EQ(back.pickedIdentity(), dell);
}

TEST(RuleEditorState, PickingAModeDisplayKeepsOnlyAResolutionItOffers) {
  auto state = editor(RuleTrigger::displayConnected(kPanel), {panel(), monitor()});
  state.kind = Kind::modeEntered;
  state.condition = ModeCondition::resolution(1920, 1080);
  // The monitor offers 1920 × 1080, though not as its current mode. Being on offer is enough to
  // keep the condition.
  state.pickModeDisplay(kMonitor);
  EXPECT_EQ(state.condition, ModeCondition::resolution(1920, 1080));
  // The panel has no 1920 × 1080, so the condition falls back to its current mode, 3024 × 1964.
  state.pickModeDisplay(kPanel);
  EXPECT_EQ(state.condition, ModeCondition::resolution(3024, 1964));
  state.condition = ModeCondition::aspectAtLeast(21, 9);
  // A ratio is not tied to a list of modes, so it survives the change of display.
  state.pickModeDisplay(kMonitor);
  EXPECT_EQ(state.condition, ModeCondition::aspectAtLeast(21, 9));
}

TEST(RuleEditorState, KindsHaveTheirCategoriesCaptionsAndLaunchChips) {
  EXPECT_EQ(RuleEditorState::categories.size(), 7u);
  // The counts follow the order of the categories array, so moving a category or adding a kind
  // changes the expected list.
  std::vector<std::size_t> counts;
  for (const auto category : RuleEditorState::categories) counts.push_back(RuleEditorState::kinds(category).size());
  EXPECT_THAT(counts, ElementsAre(2u, 2u, 1u, 1u, 2u, 2u, 4u));
  for (const auto kind : {Kind::app, Kind::screensAsleep, Kind::screensAwake, Kind::displayAsleep, Kind::displayAwake})
    EXPECT_FALSE(RuleEditorState::launchCaption(kind)) << RuleEditorState::title(kind).toStdString();
  EXPECT_EQ(RuleEditorState::category(Kind::displayAwake), RuleEditorState::Category::sleep);
  // An at-launch flag left on from another kind is not saved for a kind without the chip.
  auto state = editor(RuleTrigger::displayConnected(kPanel));
  // The state keeps the flag when the kind changes; it is saved() that leaves it out.
  state.atLaunch = true;
  EXPECT_EQ(state.saved()->atLaunch, true);
  state.kind = Kind::app;
  // Without an application the rule would be incomplete, and saved() would have no value to read.
  state.bundleID = "org.example.Editor.desktop";
  EXPECT_EQ(state.saved()->atLaunch, std::nullopt);
  // A power rule offers the power category without a battery.
  EXPECT_TRUE(editor(RuleTrigger::powerSource(false)).offersPower);
  EXPECT_FALSE(editor(RuleTrigger::focus(false)).offersPower);
  // Day 1 is Sunday and day 2 Monday, but the list starts the week on Monday, so {1, 2} reads "Пн,
  // Вс".
  EXPECT_EQ(Weekday::list({1, 2}), QStringLiteral("Пн, Вс"));
  EXPECT_EQ(Weekday::list({}), QString());
}

TEST(ModeConditionPickers, LabelsNameHiDPIAndTheCurrentMode) {
  // The first two modes share 2880 × 1800 pixels and differ in logical size, so a label or a list
  // entry for that resolution has to deal with both.
  const std::vector<DisplayMode> modes{mode(1, 1440, 900, 2880, 1800), mode(2, 2880, 1800, 2880, 1800),
                                       mode(3, 2560, 1440, 2560, 1440)};
  const auto current = modes[2];
  // Of the two matching modes the label names the scaled one, 1440×900.
  EXPECT_EQ(ModeConditionPicker::label(ModeCondition::resolution(2880, 1800), modes, current),
            QStringLiteral("2880 × 1800 (1440×900 HiDPI)"));
  EXPECT_EQ(ModeConditionPicker::label(ModeCondition::resolution(2560, 1440), modes, current),
            QStringLiteral("2560 × 1440 — сейчас"));
  EXPECT_EQ(ModeConditionPicker::label(ModeCondition::aspectAtLeast(16, 9), modes, current),
            QStringLiteral("16:9 и шире"));
  const std::vector kept{ModeCondition::aspectAtLeast(21, 9), ModeCondition::resolution(1024, 768)};
  // The ratio is left out and the two modes of 2880 × 1800 become one entry. A kept resolution
  // that no mode offers, 1024 × 768, is still listed, so it can be switched off.
  EXPECT_THAT(ModeConditionPicker::resolutions(modes, kept),
              ElementsAre(ModeCondition::resolution(1024, 768), ModeCondition::resolution(2880, 1800),
                          ModeCondition::resolution(2560, 1440)));
}

TEST(ModeConditionPickers, TogglesKeepTheOrderSwitchedOn) {
  std::vector<ModeCondition> conditions;
  // The new list is returned and has to be assigned; the one passed in is not changed.
  conditions = ModeConditionToggles::switchCondition(conditions, ModeCondition::aspectAtLeast(21, 9), true);
  conditions = ModeConditionToggles::switchCondition(conditions, ModeCondition::resolution(2560, 1440), true);
  EXPECT_THAT(conditions, ElementsAre(ModeCondition::aspectAtLeast(21, 9), ModeCondition::resolution(2560, 1440)));
  // An empty list stands for any mode. Switching "any" on clears the conditions, while switching
  // it off has nothing to put in their place and returns the list as it was.
  EXPECT_THAT(ModeConditionToggles::switchAny(conditions, false), ElementsAre(ModeCondition::aspectAtLeast(21, 9),
                                                                              ModeCondition::resolution(2560, 1440)));
  EXPECT_TRUE(ModeConditionToggles::switchAny(conditions, true).empty());
  EXPECT_THAT(ModeConditionToggles::switchCondition(conditions, ModeCondition::aspectAtLeast(21, 9), false),
              ElementsAre(ModeCondition::resolution(2560, 1440)));
}

}  // namespace
}  // namespace tarnivox
