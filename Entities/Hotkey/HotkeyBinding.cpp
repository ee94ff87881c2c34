#include "Entities/Hotkey/HotkeyBinding.hpp"

#include <algorithm>

namespace tarnivox {

HotkeyBinding::HotkeyBinding(Uuid id_, std::optional<KeyCombo> combo_, const AppCommand& command)
    : id(id_), combo(combo_), arguments(command.arguments()) {}

const std::vector<HotkeyBinding>& HotkeyBinding::defaults() {
  static const std::vector<HotkeyBinding> bindings{
      HotkeyBinding(Uuid::random(), KeyCombo::controlPanel, AppCommand::open(AppCommand::Surface::pult))};
  return bindings;
}

std::set<Uuid> HotkeyBinding::duplicates(const std::vector<HotkeyBinding>& bindings) {
  std::set<Uuid> result;
  std::vector<KeyCombo> seen;
  for (const auto& binding : bindings) {
    if (!binding.combo) continue;
    if (std::find(seen.begin(), seen.end(), *binding.combo) != seen.end()) {
      result.insert(binding.id);
    } else {
      seen.push_back(*binding.combo);
    }
  }
  return result;
}

Json HotkeyBinding::toJson() const {
  Json out{{"id", id.toJson()}, {"arguments", arguments}};
  json::putOptional(out, "combo", combo);
  return out;
}

HotkeyBinding HotkeyBinding::fromJson(const Json& value) {
  json::requireObject(value, "HotkeyBinding");
  return HotkeyBinding(json::required<Uuid>(value, "id"), json::optional<KeyCombo>(value, "combo"),
                       json::required<std::vector<std::string>>(value, "arguments"));
}

}  // namespace tarnivox
