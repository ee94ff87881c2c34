#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Entities/Command/AppCommand.hpp"
#include "Entities/Common/Uuid.hpp"
#include "Entities/Hotkey/KeyCombo.hpp"

namespace tarnivox {

// Why a binding cannot be used: an earlier binding has its combination, or the system refused it.
enum class HotkeyProblem { duplicate, taken };

// A global hotkey bound to a command, stored as the command's canonical words.
struct HotkeyBinding {
  Uuid id;
  std::optional<KeyCombo> combo;  // none until the user records one
  std::vector<std::string> arguments;

  HotkeyBinding(Uuid id, std::optional<KeyCombo> combo, const AppCommand& command);
  HotkeyBinding(Uuid id, std::optional<KeyCombo> combo, std::vector<std::string> arguments)
      : id(id), combo(combo), arguments(std::move(arguments)) {}

  // Nothing when the stored words no longer form a command.
  std::optional<AppCommand> command() const { return AppCommand::parse(arguments); }

  // Super+Alt+D opens the control panel; a fresh id in every run.
  static const std::vector<HotkeyBinding>& defaults();
  // Ids of bindings whose combination an earlier binding already has.
  static std::set<Uuid> duplicates(const std::vector<HotkeyBinding>& bindings);

  friend bool operator==(const HotkeyBinding&, const HotkeyBinding&) = default;

  Json toJson() const;
  static HotkeyBinding fromJson(const Json& value);
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::HotkeyBinding> {
  std::size_t operator()(const tarnivox::HotkeyBinding& binding) const noexcept;
};
