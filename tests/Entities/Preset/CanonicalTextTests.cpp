// Bundle identifiers, hardware keys, preset names and commands compare by canonical
// equivalence: "é" written as one character or as "e" and a combining accent is the same text,
// while case still matters.

#include <gtest/gtest.h>

#include "AutomationTestSupport.hpp"
#include "Entities/Preset/Preset.hpp"
#include "Support/HashChecks.hpp"

namespace tarnivox {
namespace {

using automation_test::apply;
using automation_test::preset;
using automation_test::rule;
using automation_test::runSteps;
using E = AutomationEvent;
using testing::expectEqualAndHashedAlike;

// One code point here and two in the next string for the same letter, so comparing bytes would
// call them different.
const std::string kComposed = "com.caf\u00e9.app";
const std::string kDecomposed = "com.cafe\u0301.app";
const std::string kOtherCase = "com.CAF\u00c9.app";

TEST(CanonicalText, EventsAndActions) {
  expectEqualAndHashedAlike(E::appActivated(kComposed), E::appActivated(kDecomposed));
  expectEqualAndHashedAlike(E::appDeactivated(kComposed), E::appDeactivated(kDecomposed));
  // Both the previous and the current set mix the spellings, and the current one is also listed in
  // the other order; neither may affect equality or hash.
  expectEqualAndHashedAlike(E::displaysChanged(std::set<std::string>{kComposed}, {kDecomposed, "1-2-3"}, {}),
                            E::displaysChanged(std::set<std::string>{kDecomposed}, {"1-2-3", kComposed}, {}));
  expectEqualAndHashedAlike(AutomationAction::run("echo " + kComposed), AutomationAction::run("echo " + kDecomposed));
  EXPECT_NE(E::appActivated(kComposed), E::appActivated(kOtherCase));
  // The text is identical here. Only the unknown previous set against an empty one makes the
  // difference.
  EXPECT_NE(E::displaysChanged(std::nullopt, {kComposed}, {}), E::displaysChanged(std::set<std::string>{}, {kComposed}, {}));
  EXPECT_NE(AutomationAction::run("echo " + kComposed), AutomationAction::run("echo " + kOtherCase));
}

TEST(CanonicalText, TriggersRulesAndPresets) {
  expectEqualAndHashedAlike(RuleTrigger::appActivated(kComposed), RuleTrigger::appActivated(kDecomposed));
  expectEqualAndHashedAlike(RuleTrigger::displayConnected(kComposed), RuleTrigger::displayConnected(kDecomposed));
  expectEqualAndHashedAlike(RuleTrigger::displayDisconnected(kComposed), RuleTrigger::displayDisconnected(kDecomposed));
  EXPECT_NE(RuleTrigger::appActivated(kComposed), RuleTrigger::appActivated(kOtherCase));

  // Sharing one id leaves the texts as the only possible difference between the rules and presets
  // below. Random ids, as the rule helper gives, would make them all unequal.
  const auto id = preset(1);
  const Rule composed(id, true, RuleTrigger::appActivated(kComposed), std::nullopt, "open " + kComposed);
  const Rule decomposed(id, true, RuleTrigger::appActivated(kDecomposed), std::nullopt, "open " + kDecomposed);
  expectEqualAndHashedAlike(composed, decomposed);
  EXPECT_NE(composed, Rule(id, true, RuleTrigger::appActivated(kComposed), std::nullopt, "open " + kOtherCase));
  // A missing command is not equal to a present one.
  EXPECT_NE(composed, Rule(id, true, RuleTrigger::appActivated(kComposed)));

  expectEqualAndHashedAlike(Preset{id, "Caf\u00e9", {}}, Preset{id, "Cafe\u0301", {}});
  EXPECT_NE((Preset{id, "Caf\u00e9", {}}), (Preset{id, "CAF\u00c9", {}}));
}

TEST(CanonicalText, TheEngineMatchesApplicationsByCanonicalEquivalence) {
  const auto rules = std::vector{rule(RuleTrigger::appActivated(kComposed), {.preset = preset(1)})};
  // The rule is spelled composed, the activation decomposed and the final deactivation composed
  // again. So equivalence must hold both when a rule is looked up and when the application going
  // inactive is compared with the one holding the baseline. The uppercase identifier neither
  // captures nor restores anything.
  runSteps(rules, {
                      {E::appActivated(kOtherCase), {}},
                      {E::appActivated(kDecomposed), {AutomationAction::captureBaseline(), apply(1)}},
                      {E::appDeactivated(kOtherCase), {}},
                      {E::appDeactivated(kComposed), {AutomationAction::restoreBaseline()}},
                  });
}

}  // namespace
}  // namespace tarnivox
