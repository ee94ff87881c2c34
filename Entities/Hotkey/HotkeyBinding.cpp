/*
 * Creates hotkey bindings, finds clashing combinations, and stores and hashes bindings. A command
 * is kept as its words, so it is parsed again whenever it is asked for.
 */
#include "Entities/Hotkey/HotkeyBinding.hpp"

#include <unordered_set>

#include "Entities/Common/Hash.hpp"

namespace tarnivox {

HotkeyBinding::HotkeyBinding(Uuid id_, std::optional<KeyCombo> combo_, const AppCommand& command)
    : id(id_), combo(combo_), arguments(command.arguments()) {}

// The list is built on the first call and shared afterwards, so the random id stays the same until
// the program ends.
const std::vector<HotkeyBinding>& HotkeyBinding::defaults() {
  static const std::vector<HotkeyBinding> bindings{
      HotkeyBinding(Uuid::random(), KeyCombo::controlPanel, AppCommand::open(AppCommand::Surface::pult))};
  return bindings;
}

std::set<Uuid> HotkeyBinding::duplicates(const std::vector<HotkeyBinding>& bindings) {
  std::set<Uuid> result;
  std::unordered_set<KeyCombo> seen;
  // The first binding with a combination keeps it and later ones are reported, so the order of the
  // list matters. Bindings without a combination never clash.
  for (const auto& binding : bindings)
    if (binding.combo && !seen.insert(*binding.combo).second) result.insert(binding.id);
  return result;
}

Json HotkeyBinding::toJson() const {
  Json out{{"id", id.toJson()}, {"arguments", arguments}};
  // The combination is the one field that may be absent on reading; id and arguments are required.
  json::putOptional(out, "combo", combo);
  return out;
}

HotkeyBinding HotkeyBinding::fromJson(const Json& value) {
  json::requireObject(value, "HotkeyBinding");
  return HotkeyBinding(json::required<Uuid>(value, "id"), json::optional<KeyCombo>(value, "combo"),
                       json::required<std::vector<std::string>>(value, "arguments"));
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::HotkeyBinding>::operator()(const tarnivox::HotkeyBinding& binding) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, binding.id, binding.combo, binding.arguments.size());
  for (const auto& word : binding.arguments) tarnivox::hashCombineAll(seed, word);
  return seed;
}
