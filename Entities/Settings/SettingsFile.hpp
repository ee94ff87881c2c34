#pragma once
// The text of the settings file: one JSON object whose members are the settings, each a value in
// its tagged form (bytes as {"$data": base64}, dates as {"$date": seconds}). Pure functions; the
// file store reads and writes the file.

#include <cstddef>
#include <string>
#include <string_view>

#include "Entities/Common/PropertyValue.hpp"
#include "Entities/Settings/SettingsArchive.hpp"

namespace tarnivox {

struct SettingsFile {
  // A settings file is never larger or deeper than an archive may be, which holds it whole.
  static constexpr std::size_t maximumSize = SettingsArchive::maximumSize;
  static constexpr std::size_t maximumDepth = SettingsArchive::maximumDepth;

  // The settings the text holds. Throws DecodingError when it is not JSON, is nested deeper than
  // `maximumDepth` or is not an object; a member whose value has no property-list form is left
  // out and counted in `skipped`.
  static PropertyDictionary read(std::string_view text, std::size_t* skipped = nullptr);
  // The text of `values`, pretty-printed, ending in a line feed.
  static std::string write(const PropertyDictionary& values);
};

}  // namespace tarnivox
