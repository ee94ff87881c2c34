/*
 * Gives presets their equality, hash, JSON form and one-line Russian summary. Names are compared
 * and hashed by canonical form, while the map's hardware keys enter both as they stand. The
 * summary counts the displays with something set, then goes through the kinds of setting in a
 * fixed order.
 */
#include "Entities/Preset/Preset.hpp"

#include <algorithm>
#include <vector>

#include "Entities/Common/Hash.hpp"
#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {

bool operator==(const Preset& a, const Preset& b) {
  return a.id == b.id && unicode::canonicallyEqual(a.name, b.name) && a.displays == b.displays;
}

// The last digit picks the form, except that 11 to 14 take the general plural: 22 gives "экрана",
// but 112 and 0 give "экранов".
std::string displayCount(std::size_t count) {
  const auto lastTwo = count % 100;
  const auto last = count % 10;
  const char* noun = "экранов";
  if (last == 1 && lastTwo != 11)
    noun = "экран";
  else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
    noun = "экрана";
  return std::to_string(count) + " " + noun;
}

std::string Preset::summary() const {
  // Empty settings are dropped, so each kept display sets at least one field; the blackout test
  // below relies on that.
  std::vector<const DisplaySettings*> kept;
  for (const auto& [key, settings] : displays)
    if (!settings.isEmpty()) kept.push_back(&settings);
  if (kept.empty()) return "Пустой: ничего не меняет";

  const auto any = [&](auto&& holds) { return std::any_of(kept.begin(), kept.end(), [&](auto* s) { return holds(*s); }); };
  std::vector<std::string> parts{displayCount(kept.size())};
  if (any([](const DisplaySettings& s) { return s.mode.has_value(); })) parts.emplace_back("разрешение");
  if (any([](const DisplaySettings& s) { return s.brightness.has_value(); })) parts.emplace_back("яркость");
  if (any([](const DisplaySettings& s) { return s.hiDPI.has_value(); })) parts.emplace_back("HiDPI");
  if (any([](const DisplaySettings& s) { return s.xdrBoost.has_value(); })) parts.emplace_back("экстра-яркость");
  if (any([](const DisplaySettings& s) { return s.referenceMode.has_value(); })) parts.emplace_back("эталонный режим");
  // Switching the studio or blackout off is named only when the preset does nothing else.
  if (any([](const DisplaySettings& s) { return s.studio == true; }) ||
      (parts.size() == 1 && any([](const DisplaySettings& s) { return s.studio.has_value(); })))
    parts.emplace_back("студия");
  // `parts` starts with the display count, so a size of 1 means that no setting has been named
  // yet. The studio was checked just before, so only a blackout set to false can be left. With
  // studio and blackout both false, only "студия" is named.
  if (any([](const DisplaySettings& s) { return s.blackout == true; }) || parts.size() == 1)
    parts.emplace_back("погашение экрана");

  std::string text;
  for (const auto& part : parts) text += (text.empty() ? "" : " · ") + part;
  return text;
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
  // The map iterates in key order, so equal maps feed the hash in the same sequence.
  for (const auto& [key, settings] : preset.displays) tarnivox::hashCombineAll(seed, key, settings);
  return seed;
}
