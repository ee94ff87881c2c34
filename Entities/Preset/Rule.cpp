/*
 * Compares, hashes and serializes rules, with the command normalized for both equality and hash so
 * that the two agree. Optional fields keep their absence in comparison, in the hash and in the
 * JSON written.
 */
#include "Entities/Preset/Rule.hpp"

#include "Entities/Common/Hash.hpp"
#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {

bool operator==(const Rule& a, const Rule& b) {
  if (a.command.has_value() != b.command.has_value()) return false;
  if (a.command && !unicode::canonicallyEqual(*a.command, *b.command)) return false;
  // An absent `atLaunch` and a stored `false` are unequal here, although both mean false.
  return a.id == b.id && a.isEnabled == b.isEnabled && a.trigger == b.trigger && a.presetID == b.presetID &&
         a.atLaunch == b.atLaunch;
}

Json Rule::toJson() const {
  Json out{{"id", id.toJson()}, {"isEnabled", isEnabled}, {"trigger", trigger.toJson()}};
  json::putOptional(out, "presetID", presetID);
  json::putOptional(out, "command", command);
  json::putOptional(out, "atLaunch", atLaunch);
  return out;
}

Rule Rule::fromJson(const Json& value) {
  json::requireObject(value, "Rule");
  // When several fields are bad, which error surfaces is unspecified, as C++ does not fix the
  // order in which these arguments are evaluated.
  return Rule(json::required<Uuid>(value, "id"), json::required<bool>(value, "isEnabled"),
              json::required<RuleTrigger>(value, "trigger"), json::optional<Uuid>(value, "presetID"),
              json::optional<std::string>(value, "command"), json::optional<bool>(value, "atLaunch"));
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::Rule>::operator()(const tarnivox::Rule& rule) const noexcept {
  std::size_t seed = 0;
  std::optional<std::string> command;
  if (rule.command) command = tarnivox::unicode::canonicalForm(*rule.command);
  tarnivox::hashCombineAll(seed, rule.id, rule.isEnabled, rule.trigger, rule.presetID, command, rule.atLaunch);
  return seed;
}
