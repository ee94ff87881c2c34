#pragma once
// One thing the automation engine asks its driver to do.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "Entities/Common/UnicodeText.hpp"
#include "Entities/Common/Uuid.hpp"

namespace tarnivox {

struct AutomationAction {
  enum class Kind {
    apply,            // apply the preset through the apply queue
    replaceBaseline,  // fold the preset into the held baseline and make it the baseline's preset
    run,              // run the shell command line
    captureBaseline,  // capture the displays' current settings before the preset that follows
    restoreBaseline,  // apply the held baseline again and drop it
  };

  Kind kind = Kind::apply;
  std::optional<Uuid> presetID;  // apply, replaceBaseline
  std::string command;           // run

  static AutomationAction apply(Uuid preset) { return {Kind::apply, preset, {}}; }
  static AutomationAction replaceBaseline(Uuid preset) { return {Kind::replaceBaseline, preset, {}}; }
  static AutomationAction run(std::string command) { return {Kind::run, std::nullopt, std::move(command)}; }
  static AutomationAction captureBaseline() { return {Kind::captureBaseline, std::nullopt, {}}; }
  static AutomationAction restoreBaseline() { return {Kind::restoreBaseline, std::nullopt, {}}; }

  // Commands compare by canonical equivalence.
  friend bool operator==(const AutomationAction& a, const AutomationAction& b) {
    return a.kind == b.kind && a.presetID == b.presetID && unicode::canonicallyEqual(a.command, b.command);
  }
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::AutomationAction> {
  std::size_t operator()(const tarnivox::AutomationAction& action) const noexcept;
};
