#include "Entities/Preset/Preset.hpp"

#include "Entities/Common/Hash.hpp"
#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {

bool operator==(const Preset& a, const Preset& b) {
  return a.id == b.id && unicode::canonicallyEqual(a.name, b.name) && a.displays == b.displays;
}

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
  tarnivox::hashCombineAll(seed, preset.id, tarnivox::unicode::canonicalForm(preset.name));
  for (const auto& [key, settings] : preset.displays) tarnivox::hashCombineAll(seed, key, settings);
  return seed;
}
