#include "Entities/Preset/PresetFile.hpp"

#include <algorithm>

namespace tarnivox {
namespace {

template <class T>
void readEach(const Json& file, const char* key, std::vector<T>& values, std::vector<PresetFile::Unreadable>& unreadable,
              std::vector<DecodingError>& skipped) {
  const auto array = file.find(key);
  if (array == file.end() || array->is_null()) throw DecodingError("Missing value for key \"" + std::string(key) + "\"");
  if (!array->is_array()) json::throwTypeMismatch("Array", *array);
  for (std::size_t i = 0; i < array->size(); ++i) {
    const Json& element = (*array)[i];
    try {
      values.push_back(T::fromJson(element));
    } catch (const DecodingError& error) {
      skipped.emplace_back(std::string(key) + "[" + std::to_string(i) + "]: " + error.what());
      unreadable.push_back({i, element});
    }
  }
}

template <class T>
Json mergeBack(const std::vector<T>& values, std::vector<PresetFile::Unreadable> unreadable) {
  std::stable_sort(unreadable.begin(), unreadable.end(),
                   [](const auto& a, const auto& b) { return a.position < b.position; });
  Json out = Json::array();
  auto value = values.begin();
  auto kept = unreadable.begin();
  while (value != values.end() || kept != unreadable.end()) {
    if (kept != unreadable.end() && (kept->position <= out.size() || value == values.end()))
      out.push_back((kept++)->element);
    else
      out.push_back((value++)->toJson());
  }
  return out;
}

}  // namespace

PresetFile PresetFile::read(std::string_view text) {
  const Json file = json::parse(text, maximumDepth);
  json::requireObject(file, "PresetFile");
  PresetFile out;
  readEach(file, "presets", out.presets, out.unreadablePresets, out.skipped);
  readEach(file, "rules", out.rules, out.unreadableRules, out.skipped);
  return out;
}

std::string PresetFile::write(const std::vector<Preset>& presets, const std::vector<Rule>& rules,
                              const std::vector<Unreadable>& unreadablePresets,
                              const std::vector<Unreadable>& unreadableRules) {
  Json file = Json::object();
  file["presets"] = mergeBack(presets, unreadablePresets);
  file["rules"] = mergeBack(rules, unreadableRules);
  // A name that is not UTF-8 is written with replacement characters rather than failing the save.
  return file.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace tarnivox
