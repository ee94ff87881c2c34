#pragma once
// What the default-resolution overrides keep per override file in the settings
// ("displayOverrideFiles", a dictionary by override path): the file as written here and what
// lay there before, bytes as Base64 text, read record by record.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Base64.hpp"
#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct DisplayOverrideRecord {
  Bytes written;                  // the file as last written here
  std::optional<Bytes> previous;  // what lay there before the first write; none: no file

  Json toJson() const;
  static DisplayOverrideRecord fromJson(const Json& json);
  // The readable records of a stored dictionary; the keys of those that do not read go to
  // `skipped`. Anything but an object gives none.
  static std::map<std::string, DisplayOverrideRecord> decodeEach(const Json& json,
                                                                 std::vector<std::string>* skipped = nullptr);
  friend bool operator==(const DisplayOverrideRecord&, const DisplayOverrideRecord&) = default;
};

}  // namespace tarnivox
