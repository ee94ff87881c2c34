#pragma once
// An automation rule: when its trigger happens, apply a preset, run a shell command, or both.
// In a rule list the rule further down wins where several could fire for the same thing.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "Entities/Common/Json.hpp"
#include "Entities/Common/Uuid.hpp"
#include "Entities/Preset/RuleTrigger.hpp"

namespace tarnivox {

struct Rule {
  Uuid id;  // never changes
  bool isEnabled = true;
  RuleTrigger trigger;
  std::optional<Uuid> presetID;        // the preset to apply
  std::optional<std::string> command;  // a shell command line to run
  std::optional<bool> atLaunch;        // also fire when the state already holds at start; absent: false

  Rule(Uuid id, bool isEnabled, RuleTrigger trigger, std::optional<Uuid> presetID = std::nullopt,
       std::optional<std::string> command = std::nullopt, std::optional<bool> atLaunch = std::nullopt)
      : id(id),
        isEnabled(isEnabled),
        trigger(std::move(trigger)),
        presetID(presetID),
        command(std::move(command)),
        atLaunch(atLaunch) {}

  // All six fields; the command by canonical equivalence.
  friend bool operator==(const Rule& a, const Rule& b);

  // "id", "isEnabled" and "trigger" always; "presetID", "command", "atLaunch" when present.
  Json toJson() const;
  static Rule fromJson(const Json& value);
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::Rule> {
  std::size_t operator()(const tarnivox::Rule& rule) const noexcept;
};
