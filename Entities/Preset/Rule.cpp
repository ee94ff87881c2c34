#include "Entities/Preset/Rule.hpp"

#include "Entities/Common/Hash.hpp"

namespace tarnivox {

Json Rule::toJson() const {
  Json out{{"id", id.toJson()}, {"isEnabled", isEnabled}, {"trigger", trigger.toJson()}};
  json::putOptional(out, "presetID", presetID);
  json::putOptional(out, "command", command);
  json::putOptional(out, "atLaunch", atLaunch);
  return out;
}

Rule Rule::fromJson(const Json& value) {
  json::requireObject(value, "Rule");
  return Rule(json::required<Uuid>(value, "id"), json::required<bool>(value, "isEnabled"),
              json::required<RuleTrigger>(value, "trigger"), json::optional<Uuid>(value, "presetID"),
              json::optional<std::string>(value, "command"), json::optional<bool>(value, "atLaunch"));
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::Rule>::operator()(const tarnivox::Rule& rule) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, rule.id, rule.isEnabled, rule.trigger, rule.presetID, rule.command, rule.atLaunch);
  return seed;
}
