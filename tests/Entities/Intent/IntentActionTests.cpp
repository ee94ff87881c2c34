/*
 * Pins how loosely typed requests, a type name plus a property dictionary, become typed intents
 * and then AppCommand values. It happens in two steps: decode refuses a bad name, parameter or
 * value with IntentRequestError, while command() can still fail later with MissingDisplay. Widget
 * intents take a parallel path through their own decode and plan(), whose result may also be
 * "nothing" or a brightness step. Larger tests are tables of requests and results that print the
 * type name on failure. The rest covers the catalogue, enumeration values, input identifiers,
 * shortcut phrases and the focus filter.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Entities/Intent/AppShortcuts.hpp"
#include "Entities/Intent/IntentAction.hpp"
#include "Entities/Intent/WidgetIntent.hpp"

namespace tarnivox {
namespace {

// Used both as request text and, parsed, as the expected identifier. It has to stay parseable,
// because the tests dereference the parse result without checking it.
constexpr std::string_view presetText = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

// Runs both steps, so an exception from either decode or command() leaves the calling loop and the
// rows after it are not run.
AppCommand commandOf(std::string_view type, const PropertyDictionary& parameters) {
  return IntentAction::decode(type, parameters).command();
}

// Besides the plain mapping, the rows fix what an omitted parameter means: no "state" toggles, no
// "connected" disconnects, and no "hiDPI" asks for true.
TEST(IntentAction, BuildsOneCommandPerAction) {
  struct Case {
    std::string_view type;
    PropertyDictionary parameters;
    AppCommand expected;
  };
  // The request carries text while the expected command carries a parsed Uuid, so the preset row
  // passes only if decoding really parsed the text.
  const auto preset = *Uuid::parse(presetText);
  // Brightness is clamped to 0..100, so -5 gives 0 and 150 gives 100, but a scale width of -3 goes
  // through unchanged. An input is cut at its last bar: "a|b|15" means display "a|b" and input
  // "15", so a display key may itself contain bars.
  const std::vector<Case> cases{
      {"SetBrightnessIntent", {{"display", "K"}, {"level", 50}}, AppCommand::setBrightness("K", 50)},
      {"SetBrightnessIntent", {{"display", "K"}, {"level", -5}}, AppCommand::setBrightness("K", 0)},
      {"SetBrightnessIntent", {{"display", "K"}, {"level", 150}}, AppCommand::setBrightness("K", 100)},
      {"SetBrightnessIntent", {{"display", "K"}, {"level", 100}}, AppCommand::setBrightness("K", 100)},
      {"SetXDRBoostIntent", {{"on", true}}, AppCommand::setXDRBoost(AppCommand::Switch::on)},
      {"SetXDRBoostIntent", {{"on", false}}, AppCommand::setXDRBoost(AppCommand::Switch::off)},
      {"SetSystemColorIntent", {{"setting", "nightShift"}}, AppCommand::nightShift(AppCommand::Switch::toggle)},
      {"SetSystemColorIntent", {{"setting", "trueTone"}, {"state", "on"}}, AppCommand::trueTone(AppCommand::Switch::on)},
      {"SetSystemColorIntent", {{"setting", "grayscale"}, {"state", "off"}}, AppCommand::grayscale(AppCommand::Switch::off)},
      {"SwitchInputIntent", {{"input", "1552-41006-12345|15"}}, AppCommand::switchInput("1552-41006-12345", "15")},
      {"SwitchInputIntent", {{"input", "a|b|15"}}, AppCommand::switchInput("a|b", "15")},
      {"MonitorPowerOffIntent", {{"display", "K"}}, AppCommand::monitorPowerOff("K")},
      {"SetDisplayConnectionIntent", {{"display", "K"}}, AppCommand::disconnect("K")},
      {"SetDisplayConnectionIntent", {{"display", "K"}, {"connected", true}}, AppCommand::reconnect("K")},
      {"SetHDRIntent", {{"display", "K"}}, AppCommand::setHDR("K", AppCommand::Switch::toggle)},
      {"SetResolutionIntent", {{"display", "K"}, {"width", 1920}, {"height", 1080}},
       AppCommand::setResolution("K", 1920, 1080, true)},
      {"SetResolutionIntent", {{"display", "K"}, {"width", 1920}, {"height", 1080}, {"hiDPI", false}},
       AppCommand::setResolution("K", 1920, 1080, false)},
      {"SetScaleIntent", {{"display", "K"}, {"width", -3}}, AppCommand::setScale("K", -3)},
      {"RotateDisplayIntent", {{"display", "K"}, {"angle", 270}}, AppCommand::rotate("K", 270)},
      {"RotateDisplayIntent", {{"display", "K"}, {"angle", 0}}, AppCommand::rotate("K", 0)},
      {"SetBlackoutIntent", {{"display", "K"}}, AppCommand::blackout("K", AppCommand::Switch::toggle)},
      {"SetBlackoutIntent", {{"display", "K"}, {"state", "on"}}, AppCommand::blackout("K", AppCommand::Switch::on)},
      {"ApplyPresetIntent", {{"preset", std::string(presetText)}},
       AppCommand::applyPreset(AppCommand::PresetReference::byID(preset))},
      {"OpenControlPanelIntent", {}, AppCommand::open(AppCommand::Surface::pult)},
  };
  // Several rows share a type name, so the printed values are what tells them apart.
  for (const auto& c : cases) EXPECT_EQ(commandOf(c.type, c.parameters), c.expected) << c.type;
}

// An input without a bar still decodes; the split is done when the command is built, so that is
// where the failure appears.
TEST(IntentAction, AnInputWithoutABarNamesItsDisplayAsMissing) {
  auto action = IntentAction::decode("SwitchInputIntent", {{"input", "15"}});
  // The request holds just the identifier, so the display name is filled in by hand for the
  // exception to report. std::get would throw here if decoding had picked another case.
  std::get<IntentAction::SwitchInput>(action.value()).input.displayName = "DELL U2720Q";
  // Written as try and catch instead of EXPECT_THROW because the name carried by the exception is
  // checked too.
  try {
    (void)action.command();
    FAIL() << "no failure";
  } catch (const IntentAction::MissingDisplay& missing) {
    EXPECT_EQ(missing.displayName, "DELL U2720Q");
  }
}

// Each row breaks one rule and expects the exact message, so rewording a message means changing
// this table as well.
TEST(IntentAction, RefusesRequestsBuiltToGetPastItsChecks) {
  struct Case {
    std::string_view type;
    PropertyDictionary parameters;
    std::string_view text;
  };
  // Types are strict: 5.0 and true are not integers, and 1 is not a boolean. Names and values are
  // case-sensitive, hence "Level", "NightShift" and "ON" are refused. A wrong type is reported
  // differently from a value out of the allowed set: compare the angle "half" with the angle 45. A
  // preset is accepted by identifier and not by its title.
  const std::vector<Case> cases{
      {"SetBrightness", {{"display", "K"}, {"level", 5}}, "Неизвестное действие «SetBrightness»"},
      {"SetBrightnessIntent", {{"display", "K"}}, "Не задан параметр «level»"},
      {"SetBrightnessIntent", {{"display", "K"}, {"level", 5.0}}, "Параметр «level» должен быть целым числом"},
      {"SetBrightnessIntent", {{"display", "K"}, {"level", true}}, "Параметр «level» должен быть целым числом"},
      {"SetBrightnessIntent", {{"display", 5}, {"level", 5}}, "Параметр «display» должен быть строкой"},
      {"SetBrightnessIntent", {{"display", "K"}, {"level", 5}, {"Level", 5}}, "Неизвестный параметр «Level»"},
      {"SetXDRBoostIntent", {{"on", 1}}, "Параметр «on» должен быть логическим значением"},
      {"SetSystemColorIntent", {{"setting", "NightShift"}}, "Недопустимое значение параметра «setting»"},
      {"SetHDRIntent", {{"display", "K"}, {"state", "ON"}}, "Недопустимое значение параметра «state»"},
      {"RotateDisplayIntent", {{"display", "K"}, {"angle", 45}}, "Недопустимое значение параметра «angle»"},
      {"RotateDisplayIntent", {{"display", "K"}, {"angle", "half"}}, "Параметр «angle» должен быть целым числом"},
      {"ApplyPresetIntent", {{"preset", "Вечер"}}, "Недопустимое значение параметра «preset»"},
      {"OpenControlPanelIntent", {{"surface", "desk"}}, "Неизвестный параметр «surface»"},
  };
  for (const auto& c : cases) {
    // Only decode is called, so every refusal has to come before a command is built.
    try {
      (void)IntentAction::decode(c.type, c.parameters);
      // ADD_FAILURE lets the loop go on to the next row, where FAIL would return from the test.
      ADD_FAILURE() << c.type << " was read";
    } catch (const IntentRequestError& error) {
      // With a string_view on one side the texts are compared, not pointers.
      EXPECT_EQ(error.what(), c.text) << c.type;
    }
  }
}

TEST(IntentAction, CatalogueFollowsTheCases) {
  // Kept as a reference because the loop below compares element addresses, which a copy would not
  // match.
  const auto& all = IntentAction::catalogue();
  // Adding a variant case without a catalogue entry, or the reverse, fails here.
  ASSERT_EQ(all.size(), std::variant_size_v<IntentAction::Case>);
  EXPECT_EQ(IntentAction(IntentAction::OpenControlPanel{}).type(), "OpenControlPanelIntent");
  EXPECT_TRUE(all.back().foreground);
  EXPECT_EQ(IntentAction::descriptor("SetBrightnessIntent")->title, "Задать яркость");
  // This default has to agree with decoding, where a resolution request without "hiDPI" yields
  // true. The check relies on that parameter staying last.
  EXPECT_EQ(IntentAction::descriptor("SetResolutionIntent")->parameters.back().defaultValue, PropertyValue(true));
  // Every type name decodes back to the case of its position.
  for (std::size_t index = 0; index < all.size(); ++index) EXPECT_EQ(IntentAction::descriptor(all[index].type), &all[index]);
}

// Raw values are matched exactly and a failed match gives an empty result, not a fallback.
TEST(IntentEnumerations, ValuesAndTitles) {
  EXPECT_EQ(RotationAngle(RotationAngle::Case::threeQuarters).rawValue(), 270);
  EXPECT_EQ(RotationAngle(RotationAngle::Case::half).title(), "180°");
  EXPECT_EQ(RotationAngle::fromRawValue(180), RotationAngle(RotationAngle::Case::half));
  // Angles are not wrapped: 360 is not read as 0, nor -90 as 270.
  for (const auto degrees : {-90, 45, 360, 1}) EXPECT_FALSE(RotationAngle::fromRawValue(degrees)) << degrees;
  // Two separate enumerations have to spell their values alike, so a state added to one needs the
  // same raw value in the other.
  for (const auto state : SwitchState::allCases)
    EXPECT_EQ(AppCommand::rawValue(SwitchState(state).commandSwitch()), SwitchState(state).rawValue());
  EXPECT_FALSE(SwitchState::fromRawValue("On"));
  EXPECT_EQ(SystemColorSetting(SystemColorSetting::Case::grayscale).title(), "Оттенки серого");
  EXPECT_FALSE(SystemColorSetting::fromRawValue("greyscale"));
}

// The input code is written in decimal, so 0x0F becomes "15" and 0x11 becomes "17". Splitting
// undoes this at the last bar.
TEST(InputEntity, IdentifiersAndTheirSplit) {
  EXPECT_EQ(InputEntity::identifier("1552-41006-12345", 0x0F), "1552-41006-12345|15");
  EXPECT_EQ(InputEntity::identifier("K", 0x11), "K|17");
  EXPECT_EQ(InputEntity::split("a|b|15"), (InputEntity::Parts{"a|b", "15"}));
  // A bar with nothing after it still splits, into an empty second part; only text with no bar
  // gives no result.
  EXPECT_EQ(InputEntity::split("K|"), (InputEntity::Parts{"K", ""}));
  EXPECT_FALSE(InputEntity::split("15"));
}

// A plan holds one of three things: Nothing, a Step for a given display, or an ordinary
// AppCommand.
TEST(WidgetIntent, PlansWhatPerformingDoes) {
  using Plan = WidgetIntent::Plan;
  const auto preset = *Uuid::parse(presetText);
  struct Case {
    std::string_view type;
    PropertyDictionary parameters;
    Plan expected;
  };
  // What a missing parameter means depends on the intent. Without a preset, or without a display
  // for blackout, the plan is Nothing; a brightness step without a display becomes the general
  // stepBrightness command instead.
  const std::vector<Case> cases{
      {"ApplyPresetWidgetIntent", {}, WidgetIntent::Nothing{}},
      {"ApplyPresetWidgetIntent", {{"preset", std::string(presetText)}},
       AppCommand::applyPreset(AppCommand::PresetReference::byID(preset))},
      {"StepBrightnessWidgetIntent", {{"up", true}, {"display", "K"}}, WidgetIntent::Step{"K", true}},
      {"StepBrightnessWidgetIntent", {{"up", false}}, AppCommand::stepBrightness(false)},
      {"SetBlackoutWidgetIntent", {{"value", true}}, WidgetIntent::Nothing{}},
      {"SetBlackoutWidgetIntent", {{"display", "K"}, {"value", false}}, AppCommand::blackout("K", AppCommand::Switch::off)},
      {"SetExtraBrightnessWidgetIntent", {{"value", true}}, AppCommand::setXDRBoost(AppCommand::Switch::on)},
      {"OpenPultWidgetIntent", {}, AppCommand::open(AppCommand::Surface::pult)},
  };
  for (const auto& c : cases) EXPECT_EQ(WidgetIntent::decode(c.type, c.parameters).plan(), c.expected) << c.type;
  // The direction is required, unlike the display.
  EXPECT_THROW(WidgetIntent::decode("StepBrightnessWidgetIntent", {}), IntentRequestError);
  // The two families do not share type names, so the app intent's name is refused here.
  EXPECT_THROW(WidgetIntent::decode("SetBlackoutIntent", {{"value", true}}), IntentRequestError);
  // A malformed preset throws, although an absent one is a valid request that does nothing.
  EXPECT_THROW(WidgetIntent::decode("ApplyPresetWidgetIntent", {{"preset", "x"}}), IntentRequestError);
}

// Phrases are grouped by template, then by preset: two templates and two presets give four
// phrases, both "Применить" ones first. Without presets the shortcut stays in the list with no
// phrases, so the positions of the others do not shift.
TEST(TarnivoxShortcuts, PresetPhrasesFollowThePresets) {
  const auto none = TarnivoxShortcuts::appShortcuts({});
  // Stops the test before none[3] could read past the end.
  ASSERT_EQ(none.size(), 4u);
  EXPECT_TRUE(none[0].phrases.empty());
  EXPECT_EQ(none[1].phrases, (std::vector<std::string>{"Яркость в Tarnivox", "Задать яркость в Tarnivox"}));
  EXPECT_EQ(none[3].symbol, "slider.horizontal.3");
  const auto two = TarnivoxShortcuts::appShortcuts({"Вечер", "Кино"});
  EXPECT_EQ(two[0].phrases, (std::vector<std::string>{"Применить Вечер в Tarnivox", "Применить Кино в Tarnivox",
                                                      "Пресет Вечер в Tarnivox", "Пресет Кино в Tarnivox"}));
  EXPECT_EQ(two[0].action, "ApplyPresetIntent");
}

// The title has to follow the flag, and the single suggestion is the filter that does run the
// rules.
TEST(FocusRulesFilter, ShowsWhatItDoesAndSuggestsRunningTheRules) {
  EXPECT_EQ(FocusRulesFilter{true}.displayTitle(), "Запускает правила «Не беспокоить»");
  EXPECT_EQ(FocusRulesFilter{false}.displayTitle(), "Правила «Не беспокоить» не запускает");
  ASSERT_EQ(FocusRulesFilter::suggested().size(), 1u);
  EXPECT_TRUE(FocusRulesFilter::suggested()[0].runsRules);
}

}  // namespace
}  // namespace tarnivox
