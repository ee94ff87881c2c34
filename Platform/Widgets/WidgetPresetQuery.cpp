/*
 * Builds widget entities from the presets of a freshly loaded snapshot; a lookup by id filters
 * that same list.
 */
#include "Platform/Widgets/WidgetPresetQuery.hpp"

#include "Platform/Widgets/WidgetEntitySelection.hpp"

namespace tarnivox {

std::vector<WidgetPresetEntity> WidgetPresetQuery::suggestedEntities(const std::filesystem::path& file) {
  std::vector<WidgetPresetEntity> entities;
  for (const auto& preset : WidgetStore::load(file).presets) entities.push_back({preset.id, preset.name});
  return entities;
}

std::vector<WidgetPresetEntity> WidgetPresetQuery::entities(const std::vector<Uuid>& ids,
                                                            const std::filesystem::path& file) {
  // A preset deleted since the widget was set up is left out, without an error.
  return entitiesAmong(suggestedEntities(file), ids);
}

}  // namespace tarnivox
