#pragma once
#include <optional>
#include <utility>

namespace tarnivox {

// Assigns and notifies only on a real change, so that change signals never fire for nothing:
//   assignIfChanged(level_, level, [&] { emit levelChanged(); });
template <class T, class U, class Notify>
bool assignIfChanged(T& field, U&& value, Notify&& notify) {
  if (field == value) return false;
  field = std::forward<U>(value);
  notify();
  return true;
}

// Sets one entry of a map, or removes it when `value` is absent; notifies only on a change:
//   assignEntryIfChanged(errors_, display, std::nullopt, [&] { emit errorsChanged(); });
template <class Map, class Key, class Notify>
bool assignEntryIfChanged(Map& map, const Key& key, std::optional<typename Map::mapped_type> value,
                          Notify&& notify) {
  const auto it = map.find(key);
  if (!value) {
    if (it == map.end()) return false;
    map.erase(it);
  } else if (it == map.end()) {
    map.emplace(key, std::move(*value));
  } else if (it->second == *value) {
    return false;
  } else {
    it->second = std::move(*value);
  }
  notify();
  return true;
}

}  // namespace tarnivox
