/*
 * Gives the tests short builders for rules, presets, dates and expected actions, and runs lists of
 * steps through an engine. Everything is inline because several test sources include it.
 */
#pragma once
// Rules, events and a step runner for the automation engine's tests.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Entities/Preset/AutomationEngine.hpp"

namespace tarnivox {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AutomationAction. The names are indexed by the numeric kind and must keep the order of the enum.
inline void PrintTo(const AutomationAction& action, std::ostream* out) {
  static const char* names[] = {"apply", "replaceBaseline", "run", "captureBaseline", "restoreBaseline"};
  *out << names[static_cast<int>(action.kind)];
  if (action.presetID) *out << "(" << action.presetID->string().substr(0, 8) << ")";
  if (action.kind == AutomationAction::Kind::run) *out << "(\"" << action.command << "\")";
}

namespace automation_test {

// Tests use designated initializers, which must follow the order of these fields.
struct RuleSpec {
  std::optional<Uuid> preset;
  std::optional<std::string> command;
  bool atLaunch = false;
  bool enabled = true;
};

inline Rule rule(RuleTrigger trigger, RuleSpec spec = {}) {
  // An unset atLaunch is passed as nullopt, not as false.
  return Rule(Uuid::random(), spec.enabled, std::move(trigger), spec.preset, spec.command,
              spec.atLaunch ? std::optional<bool>(true) : std::nullopt);
}

inline Uuid preset(int n) {
  Uuid::Bytes bytes{};
  // Only the last byte varies, so ids are distinct for n from 0 to 255.
  bytes[15] = static_cast<std::uint8_t>(n);
  return Uuid(bytes);
}

// Two monitors that come and go.
inline const DisplayIdentity kDell{"4268-41234-5678", "DELL U2720Q", false};
inline const DisplayIdentity kLG{"7789-1-0", "LG UltraFine", false};

inline AutomationAction apply(int n) { return AutomationAction::apply(preset(n)); }
inline AutomationAction replace(int n) { return AutomationAction::replaceBaseline(preset(n)); }
inline AutomationAction run(std::string command) { return AutomationAction::run(std::move(command)); }

inline DateComponents at(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                         std::int64_t minute) {
  // The weekday stays empty, so weekday rules depend on the date.
  return {year, month, day, std::nullopt, hour, minute};
}

struct Step {
  AutomationEvent event;
  std::vector<AutomationAction> expected;
};

// Feeds the events in order to one engine and checks each step's actions.
inline void runSteps(const std::vector<Rule>& rules, const std::vector<Step>& steps, AutomationEngine engine = {}) {
  // The engine is a copy, so the caller's own does not advance.
  for (std::size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(engine.handle(steps[i].event, rules), steps[i].expected) << "step " << i;
}

}  // namespace automation_test
}  // namespace tarnivox
