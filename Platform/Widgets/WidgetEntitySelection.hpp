#pragma once
// What the widget entity queries share: of the entities the snapshot offers, those with a
// requested identifier, in the snapshot's order, each once; identifiers it lacks are dropped.

#include <unordered_set>
#include <vector>

namespace tarnivox {

template <class Entity, class ID>
std::vector<Entity> entitiesAmong(const std::vector<Entity>& offered, const std::vector<ID>& requested) {
  const std::unordered_set<ID> wanted(requested.begin(), requested.end());
  std::vector<Entity> chosen;
  std::unordered_set<ID> taken;
  for (const auto& entity : offered) {
    if (wanted.contains(entity.id) && taken.insert(entity.id).second) chosen.push_back(entity);
  }
  return chosen;
}

}  // namespace tarnivox
