/*
 * Stores the two file images of a record as Base64 text in JSON and reads them back. fromJson()
 * throws on a record it cannot read, while decodeEach() passes a whole dictionary to a shared
 * helper that works member by member.
 */
#include "Entities/Display/DisplayOverrideRecord.hpp"

#include "Entities/Common/DecodeEachMember.hpp"

namespace tarnivox {
namespace {

Bytes decodeBytes(const Json& json, std::string_view key) {
  const auto bytes = base64Decode(json::required<std::string>(json, key));
  // Naming the key tells which of the two fields was malformed.
  if (!bytes) throw DecodingError("The value for key \"" + std::string(key) + "\" is not Base64 text");
  return *bytes;
}

}  // namespace

Json DisplayOverrideRecord::toJson() const {
  Json out{{"written", base64Encode(written)}};
  // The key is left out when there was no earlier file, and reading turns its absence back into
  // nothing.
  if (previous) out["previous"] = base64Encode(*previous);
  return out;
}

DisplayOverrideRecord DisplayOverrideRecord::fromJson(const Json& json) {
  json::requireObject(json, "DisplayOverrideRecord");
  DisplayOverrideRecord record{decodeBytes(json, "written"), std::nullopt};
  // This lookup only tests for presence. Malformed Base64 then throws in decodeBytes instead of
  // passing for "no earlier file".
  if (json::optional<std::string>(json, "previous")) record.previous = decodeBytes(json, "previous");
  return record;
}

std::map<std::string, DisplayOverrideRecord> DisplayOverrideRecord::decodeEach(const Json& json,
                                                                               std::vector<std::string>* skipped) {
  return json::decodeEachMember<DisplayOverrideRecord>(json, skipped);
}

}  // namespace tarnivox
