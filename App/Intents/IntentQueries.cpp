/*
 * Builds the lists of choices for automation actions and resolves identifiers back to entities.
 * Each lookup builds its full list from the executor first and then filters it, so results keep
 * the list's order and an entity that has gone since drops out. No state is kept between calls.
 */
#include "App/Intents/IntentQueries.hpp"

#include <algorithm>

#include "App/Intents/AppCommandExecutor.hpp"
#include "Entities/Common/UnicodeText.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"

namespace tarnivox {

namespace {

// Walks the entities, not the identifiers: entities A, B, C with identifiers C, A, C give A, C. An
// empty identifier list gives an empty result.
template <class Entity, class Identifier>
std::vector<Entity> keeping(std::vector<Entity> all, const std::vector<Identifier>& identifiers) {
  std::erase_if(all, [&](const Entity& entity) {
    return std::find(identifiers.begin(), identifiers.end(), entity.id) == identifiers.end();
  });
  return all;
}

}  // namespace

std::vector<DisplayEntity> DisplayQuery::allEntities() const {
  std::vector<DisplayEntity> out;
  for (const auto& display : executor.onlineDisplays())
    out.push_back({executor.repository().hardwareKey(display.id()), display.name()});
  // Disconnected displays carry their key with them, while the online ones above have theirs
  // looked up by display id.
  for (const auto& display : executor.disconnectedDisplays()) out.push_back({display.key, display.name});
  return out;
}

std::vector<DisplayEntity> DisplayQuery::entities(const std::vector<std::string>& identifiers) const {
  return keeping(allEntities(), identifiers);
}

std::vector<PresetEntity> PresetQuery::suggestedEntities() const {
  std::vector<PresetEntity> out;
  for (const auto& preset : executor.presets().presets()) out.push_back({preset.id, preset.name});
  return out;
}

std::vector<PresetEntity> PresetQuery::entities(const std::vector<Uuid>& identifiers) const {
  return keeping(suggestedEntities(), identifiers);
}

std::vector<PresetEntity> PresetQuery::entities(const std::string& matching) const {
  auto all = suggestedEntities();
  std::erase_if(all, [&](const PresetEntity& preset) { return !unicode::searchContains(preset.name, matching); });
  return all;
}

std::vector<InputEntity> InputQuery::allEntities() const {
  std::vector<InputEntity> out;
  // Entities of one monitor share its hardware key and differ by the input code in the identifier.
  for (const auto& input : executor.monitorInputs())
    out.push_back({InputEntity::identifier(executor.repository().hardwareKey(input.display.id()), input.code),
                   input.display.name(), input.name});
  return out;
}

std::vector<InputEntity> InputQuery::entities(const std::vector<std::string>& identifiers) const {
  return keeping(allEntities(), identifiers);
}

}  // namespace tarnivox
