/*
 * Converts the kept and the unconfirmed EDID override records to and from JSON. The encoder and
 * decoder of each record must agree on the member names, since stored settings are read back
 * through them. The dictionary decoders apply one record's decoder to each member.
 */
#include "Entities/Display/EDIDOverrideRecords.hpp"

#include "Entities/Common/DecodeEachMember.hpp"

namespace tarnivox {

Json EDIDOverrideRecords::Saved::toJson() const {
  return Json{{"original", json::encode(original)}, {"patch", patch.toJson()}};
}

EDIDOverrideRecords::Saved EDIDOverrideRecords::Saved::fromJson(const Json& json) {
  json::requireObject(json, "Saved");
  return Saved{json::required<Bytes>(json, "original"), json::required<EDIDPatch>(json, "patch")};
}

Json EDIDOverrideRecords::Unconfirmed::toJson() const {
  Json out{{"original", json::encode(original)}};
  // The previous patch may be absent, so it is written and read as optional, whereas the original
  // bytes are required.
  json::putOptional(out, "previous", previous);
  return out;
}

EDIDOverrideRecords::Unconfirmed EDIDOverrideRecords::Unconfirmed::fromJson(const Json& json) {
  json::requireObject(json, "Unconfirmed");
  return Unconfirmed{json::required<Bytes>(json, "original"), json::optional<EDIDPatch>(json, "previous")};
}

std::map<std::string, EDIDOverrideRecords::Saved> EDIDOverrideRecords::decodeSaved(const Json& json,
                                                                                   std::vector<std::string>* skipped) {
  // Saved supplies the record decoder through its fromJson.
  return json::decodeEachMember<Saved>(json, skipped);
}

std::map<std::string, EDIDOverrideRecords::Unconfirmed> EDIDOverrideRecords::decodeUnconfirmed(
    const Json& json, std::vector<std::string>* skipped) {
  return json::decodeEachMember<Unconfirmed>(json, skipped);
}

}  // namespace tarnivox
