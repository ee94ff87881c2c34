/*
 * Checks the JSON form and equality of automation rules. A RuleTrigger is written as an object
 * with one key that names its kind and holds the payload, and reading looks for exactly one known
 * key. Rule wraps a trigger with an id, an enabled flag and optional fields, which are left out of
 * the JSON when absent. Malformed input at either level is expected to raise DecodingError.
 */
#include <gtest/gtest.h>

#include "Entities/Preset/Rule.hpp"

namespace tarnivox {
namespace {

// The parse results are dereferenced unchecked during static initialisation, so both literals must
// be valid UUIDs.
const Uuid kRuleID = *Uuid::parse("11111111-2222-3333-4444-555555555555");
const Uuid kPresetID = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// Returns the error message, or "read" when decoding succeeds, so one helper serves both exact
// message checks and plain failure checks. Other exception types pass through and fail the test.
std::string readError(const char* text) {
  try {
    RuleTrigger::fromJson(json::parse(text));
  } catch (const DecodingError& error) {
    return error.what();
  }
  return "read";
}

TEST(RuleTrigger, EveryKindRoundTrips) {
  const DisplayIdentity dell{"4268-41234-5678", "DELL U2720Q", false};
  const RuleTrigger triggers[] = {
      RuleTrigger::displayConnected("1-2-3"),
      RuleTrigger::displayDisconnected("1-2-3"),
      RuleTrigger::displayMode(dell, ModeCondition::aspectAtLeast(21, 9), false),
      RuleTrigger::appActivated("com.example.Player"),
      RuleTrigger::schedule(7, 30, {2, 3, 4, 5, 6}),
      RuleTrigger::powerSource(true),
      RuleTrigger::focus(false),
      RuleTrigger::screensSleep(true),
      RuleTrigger::displaySleep(dell, true),
  };
  for (const auto& trigger : triggers) {
    const Json written = trigger.toJson();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(RuleTrigger::fromJson(json::parse(written.dump())), trigger) << written;
  }
  // Index 4 is the schedule in the table above, so keep its position when adding kinds. This pins
  // the written form itself, which a round trip alone would not.
  EXPECT_EQ(triggers[4].toJson(), json::parse(R"({"schedule":{"hour":7,"minute":30,"weekdays":[2,3,4,5,6]}})"));
}

// Unknown keys are ignored when counting: "extra" beside a known kind is accepted, while "other"
// alone counts as no kind and gives the same message as two kinds.
TEST(RuleTrigger, ReadingFindsExactlyOneCase) {
  EXPECT_EQ(RuleTrigger::fromJson(json::parse(R"({"displayConnected":{"hardwareKey":"k"},"extra":{}})")),
            RuleTrigger::displayConnected("k"));
  EXPECT_EQ(readError(R"({"focus":{"isOn":true},"screensSleep":{"asleep":true}})"),
            "Invalid number of keys found, expected one.");
  EXPECT_EQ(readError("{}"), "Invalid number of keys found, expected one.");
  EXPECT_EQ(readError(R"({"other":1})"), "Invalid number of keys found, expected one.");
}

TEST(RuleTrigger, PayloadFieldsAreRequiredAndTyped) {
  // Leaving weekdays out is an error although an empty list is allowed. Numbers do not pass as
  // booleans, nor strings as day numbers.
  for (const char* bad : {R"({"schedule":{"hour":7,"minute":30}})", R"({"schedule":{"hour":7.5,"minute":0,"weekdays":[]}})",
                          R"({"schedule":{"hour":7,"minute":0,"weekdays":["2"]}})", R"({"focus":{"isOn":1}})",
                          R"({"focus":true})", R"({"displaySleep":{"asleep":true}})",
                          R"({"displayMode":{"display":{"hardwareKey":"k","name":"n","isBuiltIn":false},"entered":true}})"})
    EXPECT_NE(readError(bad), "read") << bad;
}

TEST(RuleTrigger, WeekdaysAreASet) {
  // The repeated 2 collapses, so [2,2,3] equals {3, 2} and must hash the same. An empty list
  // equals a schedule made without weekdays.
  const auto read = RuleTrigger::fromJson(json::parse(R"({"schedule":{"hour":8,"minute":0,"weekdays":[2,2,3]}})"));
  EXPECT_EQ(read, RuleTrigger::schedule(8, 0, {3, 2}));
  EXPECT_EQ(std::hash<RuleTrigger>{}(read), std::hash<RuleTrigger>{}(RuleTrigger::schedule(8, 0, {3, 2})));
  EXPECT_EQ(RuleTrigger::fromJson(json::parse(R"({"schedule":{"hour":8,"minute":0,"weekdays":[]}})")),
            RuleTrigger::schedule(8, 0));
}

TEST(Rule, JsonRoundTripKeepsPresentAndAbsentOptionals) {
  const Rule rules[] = {
      Rule(kRuleID, true, RuleTrigger::focus(true)),
      Rule(kRuleID, false, RuleTrigger::appActivated("x"), kPresetID, std::string(), false),
      Rule(kRuleID, true, RuleTrigger::powerSource(false), std::nullopt, std::string("say hi"), true),
  };
  for (const auto& rule : rules) EXPECT_EQ(Rule::fromJson(json::parse(rule.toJson().dump())), rule);
  const Json sparse = rules[0].toJson();
  EXPECT_FALSE(sparse.contains("presetID") || sparse.contains("command") || sparse.contains("atLaunch"));
  // An empty command is a present value and must be written, otherwise it would read back as
  // absent and the round trip would fail.
  EXPECT_EQ(rules[1].toJson()["command"], "");
}

TEST(Rule, Reading) {
  // An explicit null for an optional field reads as absent. A wrong type there, such as the
  // numeric command below, still rejects the rule.
  const auto read = Rule::fromJson(json::parse(
      R"({"id":"11111111-2222-3333-4444-555555555555","isEnabled":true,"presetID":null,"trigger":{"focus":{"isOn":true}}})"));
  EXPECT_FALSE(read.presetID);
  for (const char* bad :
       {R"({"id":"11111111-2222-3333-4444-555555555555","trigger":{"focus":{"isOn":true}}})",
        R"({"id":"11111111-2222-3333-4444-555555555555","isEnabled":true})",
        R"({"id":"nope","isEnabled":true,"trigger":{"focus":{"isOn":true}}})",
        R"({"id":"11111111-2222-3333-4444-555555555555","isEnabled":true,"trigger":{"focus":{"isOn":true}},"command":3})",
        R"({"id":"11111111-2222-3333-4444-555555555555","isEnabled":true,"trigger":{}})"})
    EXPECT_THROW(Rule::fromJson(json::parse(bad)), DecodingError) << bad;
}

TEST(Rule, DifferentIdsMakeDifferentRules) {
  // Everything but the id is equal here, so the id must take part in the comparison.
  EXPECT_NE(Rule(kRuleID, true, RuleTrigger::focus(true)), Rule(kPresetID, true, RuleTrigger::focus(true)));
}

}  // namespace
}  // namespace tarnivox
