/*
 * Converts settings between a property dictionary and JSON text, one member for each key, in the
 * same tagged form as the archive but without its key filter.
 */
#include "Entities/Settings/SettingsFile.hpp"

namespace tarnivox {

PropertyDictionary SettingsFile::read(std::string_view text, std::size_t* skipped) {
  const Json root = json::parse(text, maximumDepth);
  if (!root.is_object())
    throw DecodingError("The settings are not a JSON object but " + std::string(json::typeName(root)));
  PropertyDictionary values;
  std::size_t dropped = 0;
  for (const auto& [key, element] : root.items()) {
    // A member that cannot be converted is only counted, so one bad value does not cost the
    // others.
    if (auto value = fromTaggedJson(element)) {
      values.emplace(key, std::move(*value));
    } else {
      ++dropped;
    }
  }
  if (skipped) *skipped = dropped;
  return values;
}

std::string SettingsFile::write(const PropertyDictionary& values) {
  Json root = Json::object();
  for (const auto& [key, value] : values) root[key] = toTaggedJson(value);
  return root.dump(2) + "\n";
}

}  // namespace tarnivox
