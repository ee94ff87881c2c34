#include "Entities/Preset/Preset.hpp"

#include "Entities/Common/Hash.hpp"

namespace tarnivox {

Json Preset::toJson() const {
  return Json{{"id", id.toJson()}, {"name", name}, {"displays", json::encode(displays)}};
}

Preset Preset::fromJson(const Json& value) {
  json::requireObject(value, "Preset");
  Preset out;
  out.id = json::required<Uuid>(value, "id");
  out.name = json::required<std::string>(value, "name");
  out.displays = json::required<std::map<std::string, DisplaySettings>>(value, "displays");
  return out;
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::Preset>::operator()(const tarnivox::Preset& preset) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, preset.id, preset.name);
  for (const auto& [key, settings] : preset.displays) tarnivox::hashCombineAll(seed, key, settings);
  return seed;
}
