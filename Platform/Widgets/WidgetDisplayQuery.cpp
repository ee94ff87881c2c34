/*
 * Builds widget entities from the displays of a freshly loaded snapshot; a lookup by id filters
 * that same list.
 */
#include "Platform/Widgets/WidgetDisplayQuery.hpp"

#include "Platform/Widgets/WidgetEntitySelection.hpp"

namespace tarnivox {

std::vector<WidgetDisplayEntity> WidgetDisplayQuery::suggestedEntities(const std::filesystem::path& file) {
  std::vector<WidgetDisplayEntity> entities;
  for (const auto& display : WidgetStore::load(file).displays) entities.push_back({display.id, display.name});
  return entities;
}

std::vector<WidgetDisplayEntity> WidgetDisplayQuery::entities(const std::vector<std::string>& ids,
                                                              const std::filesystem::path& file) {
  // With a, b and c in the file, asking for c, a and c gives a, then c.
  return entitiesAmong(suggestedEntities(file), ids);
}

}  // namespace tarnivox
