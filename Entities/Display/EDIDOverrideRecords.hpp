#pragma once
// What the EDID overrides keep in the settings: the kept overrides ("edidOverrides") and the
// changes handed to the system but not yet kept or undone ("edidOverridesUnconfirmed"), each a
// dictionary by hardware key, read record by record.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Base64.hpp"
#include "Entities/Common/Json.hpp"
#include "Entities/Display/EDIDPatch.hpp"

namespace tarnivox {

struct EDIDOverrideRecords {
  // A kept override: the display's own EDID ("original", one integer per byte) and the edits.
  struct Saved {
    Bytes original;
    EDIDPatch patch;
    Json toJson() const;
    static Saved fromJson(const Json& json);
    friend bool operator==(const Saved&, const Saved&) = default;
  };

  // A change not yet confirmed: the display's own EDID and the kept patch to return to.
  struct Unconfirmed {
    Bytes original;
    std::optional<EDIDPatch> previous;  // "previous", left out when none
    Json toJson() const;
    static Unconfirmed fromJson(const Json& json);
    friend bool operator==(const Unconfirmed&, const Unconfirmed&) = default;
  };

  // The readable records of a stored dictionary; the keys of those that do not read go to
  // `skipped`. Anything but an object gives none.
  static std::map<std::string, Saved> decodeSaved(const Json& json, std::vector<std::string>* skipped = nullptr);
  static std::map<std::string, Unconfirmed> decodeUnconfirmed(const Json& json,
                                                              std::vector<std::string>* skipped = nullptr);
};

}  // namespace tarnivox
