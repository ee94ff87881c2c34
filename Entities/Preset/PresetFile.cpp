/*
 * Reads and writes the presets file, carrying unreadable elements from one to the other. Reading
 * fills both lists through one helper, and writing merges each list with its kept elements before
 * printing.
 */
#include "Entities/Preset/PresetFile.hpp"


namespace tarnivox {
namespace {

template <class T>
void readEach(const Json& file, const char* key, std::vector<T>& values, std::vector<PresetFile::Unreadable>& unreadable,
              std::vector<DecodingError>& skipped) {
  // A missing or null list fails the whole read; it is not taken for an empty one.
  const auto array = file.find(key);
  if (array == file.end() || array->is_null()) throw DecodingError("Missing value for key \"" + std::string(key) + "\"");
  json::readKeeping(*array, key, values, unreadable, skipped);
}

}  // namespace

PresetFile PresetFile::read(std::string_view text) {
  const Json file = json::parse(text, maximumDepth);
  json::requireObject(file, "PresetFile");
  PresetFile out;
  // Both calls share `skipped`, so their order decides the order of the errors.
  readEach(file, "presets", out.presets, out.unreadablePresets, out.skipped);
  readEach(file, "rules", out.rules, out.unreadableRules, out.skipped);
  return out;
}

// The `false` passed to `dump` leaves non-ASCII text unescaped, so Cyrillic names stay readable.
std::string PresetFile::write(const std::vector<Preset>& presets, const std::vector<Rule>& rules,
                              const std::vector<Unreadable>& unreadablePresets,
                              const std::vector<Unreadable>& unreadableRules) {
  Json file = Json::object();
  file["presets"] = json::mergeKept(presets, unreadablePresets);
  file["rules"] = json::mergeKept(rules, unreadableRules);
  // A name that is not UTF-8 is written with replacement characters rather than failing the save.
  return file.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace tarnivox
