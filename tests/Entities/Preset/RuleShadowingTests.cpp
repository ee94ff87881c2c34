// Which rules a later rule always overrides, worked out by hand for small lists, and a list of
// tens of thousands of rules that must be handled without comparing every pair.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "AutomationTestSupport.hpp"

namespace tarnivox {
namespace {

using automation_test::rule;

struct ShadowCase {
  const char* name;
  std::vector<RuleTrigger> triggers;
  std::set<std::size_t> expected;  // positions of the shadowed rules
};

DisplayIdentity external(const char* key, const char* name) { return {key, name, false}; }

RuleTrigger sleepOf(DisplayIdentity display) { return RuleTrigger::displaySleep(std::move(display), true); }

// An enabled rule with a numbered id (drawing tens of thousands of random ids takes long).
Rule numbered(std::uint64_t n, RuleTrigger trigger) {
  Uuid::Bytes id{};
  for (std::size_t b = 0; b < 8; ++b) id[15 - b] = static_cast<std::uint8_t>(n >> (8 * b));
  return Rule(Uuid(id), true, std::move(trigger));
}

TEST(RuleShadowing, SmallListsWorkedOutByHand) {
  const auto resolution = ModeCondition::resolution(3840, 2160);
  const std::vector<ShadowCase> cases{
      {"one rule", {RuleTrigger::focus(true)}, {}},
      {"the same state three times", {RuleTrigger::focus(true), RuleTrigger::focus(true), RuleTrigger::focus(true)}, {0, 1}},
      {"the opposite state", {RuleTrigger::powerSource(true), RuleTrigger::powerSource(false)}, {}},
      {"another kind with the same key",
       {RuleTrigger::displayConnected("1-2-3"), RuleTrigger::displayDisconnected("1-2-3")},
       {}},
      {"the same key", {RuleTrigger::displayConnected("1-2-3"), RuleTrigger::displayConnected("1-2-3")}, {0}},
      {"a composed and a decomposed key",
       {RuleTrigger::displayConnected("caf\u00e9"), RuleTrigger::displayConnected("cafe\u0301")},
       {0}},
      {"a composed and a decomposed application",
       {RuleTrigger::appActivated("com.cafe\u0301"), RuleTrigger::appActivated("com.caf\u00e9")},
       {0}},
      {"applications differing in case", {RuleTrigger::appActivated("com.A"), RuleTrigger::appActivated("com.a")}, {}},
      {"a weekday, then that day and another",
       {RuleTrigger::schedule(8, 0, {2}), RuleTrigger::schedule(8, 0, {2, 3})},
       {0}},
      {"two weekdays, then only one of them", {RuleTrigger::schedule(8, 0, {2, 3}), RuleTrigger::schedule(8, 0, {2})}, {}},
      {"every day, then some days", {RuleTrigger::schedule(8, 0), RuleTrigger::schedule(8, 0, {9})}, {}},
      {"a day number past Saturday, then every day",
       {RuleTrigger::schedule(8, 0, {9}), RuleTrigger::schedule(8, 0)},
       {0}},
      {"numbers past Saturday are days like the others",
       {RuleTrigger::schedule(8, 0, {2, 9}), RuleTrigger::schedule(8, 0, {2, 3, 9})},
       {0}},
      {"no later set holds both days",
       {RuleTrigger::schedule(8, 0, {2, 9}), RuleTrigger::schedule(8, 0, {2, 3}), RuleTrigger::schedule(8, 0, {9, 10})},
       {}},
      {"another minute", {RuleTrigger::schedule(8, 0, {2}), RuleTrigger::schedule(8, 1, {2})}, {}},
      {"a shorter name without serials", {sleepOf(external("1-2-0", "Studio Display")), sleepOf(external("1-3-0", "studio"))}, {0}},
      {"a longer name without serials", {sleepOf(external("1-2-0", "Studio")), sleepOf(external("1-3-0", "Studio Display"))}, {0}},
      {"a name that ends inside a character",
       {sleepOf(external("1-2-0", "Dell")), sleepOf(external("1-3-0", "Dell\u0332 U"))},
       {}},
      {"names with serials on both sides",
       {sleepOf(external("1-2-77", "Dell")), sleepOf(external("1-2-78", "Dell U2720"))},
       {}},
      {"names with a serial on one side",
       {sleepOf(external("1-2-77", "Dell")), sleepOf(external("1-2-0", "Dell U2720"))},
       {0}},
      {"the same vendor and serial", {sleepOf(external("1-2-77", "A")), sleepOf(external("1-9-77", "B"))}, {0}},
      {"another vendor with the same name", {sleepOf(external("1-2-0", "Panel")), sleepOf(external("4-2-0", "Panel"))}, {}},
      {"keys without a vendor, names shared",
       {sleepOf(external("abc", "Panel")), sleepOf(external("xyz", "panel 2"))},
       {0}},
      {"an empty name", {sleepOf(external("1-2-0", "")), sleepOf(external("1-3-0", "X"))}, {}},
      {"built-in and external with the same key",
       {sleepOf(DisplayIdentity("1-2-3", "A", true)), sleepOf(external("1-2-3", "A"))},
       {}},
      {"asleep and awake", {sleepOf(external("1-2-3", "A")), RuleTrigger::displaySleep(external("1-2-3", "A"), false)}, {}},
      {"a mode rule entering, then leaving",
       {RuleTrigger::displayMode(external("1-2-3", "A"), resolution, true),
        RuleTrigger::displayMode(external("1-2-3", "A"), resolution, false)},
       {}},
      {"a mode rule for another condition",
       {RuleTrigger::displayMode(external("1-2-3", "A"), resolution, true),
        RuleTrigger::displayMode(external("1-2-3", "A"), ModeCondition::aspectAtLeast(3840, 2160), true)},
       {}},
      {"a mode rule for the same display by serial",
       {RuleTrigger::displayMode(external("1-2-3", "A"), resolution, true),
        RuleTrigger::displayMode(external("1-5-3", "B"), resolution, true)},
       {0}},
  };
  for (const auto& c : cases) {
    std::vector<Rule> rules;
    for (const auto& trigger : c.triggers) rules.push_back(rule(trigger));
    std::set<Uuid> expected;
    for (const auto position : c.expected) expected.insert(rules[position].id);
    EXPECT_EQ(AutomationEngine::shadowed(rules), expected) << c.name;
  }
}

TEST(RuleShadowing, DisabledRulesNeitherShadowNorAreShadowed) {
  const auto first = rule(RuleTrigger::focus(true));
  const auto disabled = rule(RuleTrigger::focus(true), {.enabled = false});
  const auto last = rule(RuleTrigger::focus(true));
  EXPECT_TRUE(AutomationEngine::shadowed({first, disabled}).empty());
  EXPECT_TRUE(AutomationEngine::shadowed({disabled, last}).empty());
  EXPECT_EQ(AutomationEngine::shadowed({first, disabled, last}), std::set{first.id});
}

// Four thousand rules of each of three kinds, all different, then every third of them again:
// exactly the first copies of those are shadowed.
TEST(RuleShadowing, ALargeListIsHandledWithoutComparingEveryPair) {
  constexpr int kEach = 4'000;
  std::vector<Rule> rules;
  std::vector<Rule> again;
  std::set<Uuid> expected;
  std::uint64_t count = 0;
  for (int i = 0; i < kEach; ++i) {
    // No name is the beginning of another ("monitor 1." against "monitor 10."), no serials.
    const DisplayIdentity display(std::to_string(i % 7 + 1) + "-" + std::to_string(i) + "-0",
                                  "Monitor " + std::to_string(i) + ".", false);
    const std::string app = "com.example.app" + std::to_string(i) + ".x";
    // Pairs of day numbers that no other pair includes.
    const std::set<std::int64_t> days{100 + 2 * static_cast<std::int64_t>(i), 101 + 2 * static_cast<std::int64_t>(i)};
    for (auto trigger : {sleepOf(display), RuleTrigger::appActivated(app), RuleTrigger::schedule(8, 0, days)}) {
      rules.push_back(numbered(count++, trigger));
      if (i % 3 == 0) {
        expected.insert(rules.back().id);
        again.push_back(numbered(count++, trigger));
      }
    }
  }
  rules.insert(rules.end(), again.begin(), again.end());
  EXPECT_EQ(AutomationEngine::shadowed(rules), expected);
}

// Schedules as the definition reads: same hour and minute, and the later set is empty or
// includes the earlier, non-empty one. Every pair is compared, so only for small lists.
std::set<Uuid> shadowedSchedulesByDefinition(const std::vector<Rule>& rules) {
  std::set<Uuid> out;
  for (std::size_t r = 0; r < rules.size(); ++r) {
    const auto* earlier = rules[r].trigger.as<RuleTrigger::Schedule>();
    if (!rules[r].isEnabled) continue;
    for (std::size_t s = r + 1; s < rules.size(); ++s) {
      const auto* later = rules[s].trigger.as<RuleTrigger::Schedule>();
      if (!rules[s].isEnabled || later->hour != earlier->hour || later->minute != earlier->minute) continue;
      if (later->weekdays.empty() ||
          (!earlier->weekdays.empty() && std::includes(later->weekdays.begin(), later->weekdays.end(),
                                                       earlier->weekdays.begin(), earlier->weekdays.end()))) {
        out.insert(rules[r].id);
        break;
      }
    }
  }
  return out;
}

TEST(RuleShadowing, SchedulesWithAnyDayNumbersFollowTheDefinition) {
  // Random lists over a few days inside and outside 1 to 7, two times of day, some rules
  // switched off: the grouped check gives what comparing every pair gives.
  std::mt19937 random(7);
  const std::vector<std::int64_t> dayNumbers{-1, 0, 1, 2, 3, 8, 9, 10};
  for (int list = 0; list < 300; ++list) {
    std::vector<Rule> rules;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) {
      std::set<std::int64_t> days;
      const auto size = random() % 4;
      for (unsigned d = 0; d < size; ++d) days.insert(dayNumbers[random() % dayNumbers.size()]);
      Rule next = numbered(static_cast<std::uint64_t>(i), RuleTrigger::schedule(8, static_cast<std::int64_t>(random() % 2), days));
      next.isEnabled = random() % 8 != 0;
      rules.push_back(std::move(next));
    }
    EXPECT_EQ(AutomationEngine::shadowed(rules), shadowedSchedulesByDefinition(rules)) << "list " << list;
  }
}

// Schedules naming numbers other than 1 to 7, in shapes where looking through every later set
// that shares a number with the rule would weigh each rule against most of the others.
TEST(RuleShadowing, DayNumbersPastSaturdayAreWeighedWithoutComparingEveryPair) {
  constexpr std::uint64_t kEach = 3'000;
  struct Shape {
    const char* name;
    std::vector<std::set<std::int64_t>> rules;
    std::set<std::size_t> expected;  // positions of the shadowed rules
  };
  std::vector<Shape> shapes(2);
  // {8, 9} again and again, then sets that each hold one of the two numbers but not both.
  shapes[0].name = "pairs after a repeated pair";
  for (std::uint64_t i = 0; i < kEach; ++i) shapes[0].rules.push_back({8, 9});
  for (std::uint64_t i = 0; i < kEach; ++i) {
    shapes[0].rules.push_back({8, 10});
    shapes[0].rules.push_back({9, 11});
  }
  for (std::size_t i = 0; i + 2 < shapes[0].rules.size(); ++i)
    if (i + 1 != kEach) shapes[0].expected.insert(i);
  // Monday with {8, 9} again and again, then sets holding both numbers, each with a number of
  // its own, on Sunday only.
  shapes[1].name = "a repeated set after different larger ones";
  for (std::uint64_t i = 0; i < kEach; ++i) shapes[1].rules.push_back({2, 8, 9});
  for (std::uint64_t i = 0; i < kEach; ++i) shapes[1].rules.push_back({1, 8, 9, 1000 + static_cast<std::int64_t>(i)});
  for (std::size_t i = 0; i + 1 < kEach; ++i) shapes[1].expected.insert(i);

  for (const auto& shape : shapes) {
    std::vector<Rule> rules;
    std::uint64_t n = 0;
    for (const auto& days : shape.rules) rules.push_back(numbered(n++, RuleTrigger::schedule(8, 0, days)));
    std::set<Uuid> expected;
    for (const auto position : shape.expected) expected.insert(rules[position].id);
    std::uint64_t comparisons = 0;
    EXPECT_EQ(AutomationEngine::shadowed(rules, &comparisons), expected) << shape.name;
    // Comparing every pair would take millions; a few per rule is all a grouped check needs.
    EXPECT_LE(comparisons, 4 * rules.size()) << shape.name;
  }
}

}  // namespace
}  // namespace tarnivox
