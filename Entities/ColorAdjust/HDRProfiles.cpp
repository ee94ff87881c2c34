/*
 * Keeps one display's HDR and SDR profile choices as JSON and picks the choice due when the
 * display's HDR state differs from the recorded one.
 */
#include "Entities/ColorAdjust/HDRProfiles.hpp"

namespace tarnivox {

std::optional<ProfileChoice> HDRProfiles::transition(bool isHDR) {
  std::optional<ProfileChoice> due;
  // An empty `wasHDR` compares unequal to either bool, so the first look also yields a choice; the
  // same state twice yields nothing.
  if (wasHDR != isHDR) due = profile(isHDR);
  wasHDR = isHDR;
  return due;
}

Json HDRProfiles::toJson() const {
  Json out = Json::object();
  json::putOptional(out, "hdr", hdr);
  json::putOptional(out, "sdr", sdr);
  json::putOptional(out, "wasHDR", wasHDR);
  return out;
}

HDRProfiles HDRProfiles::fromJson(const Json& value) {
  json::requireObject(value, "HDRProfiles");
  return {json::optional<ProfileChoice>(value, "hdr"), json::optional<ProfileChoice>(value, "sdr"),
          json::optional<bool>(value, "wasHDR")};
}

std::map<std::string, HDRProfiles> HDRProfiles::decodeEach(const Json& value) {
  std::map<std::string, HDRProfiles> records;
  if (!value.is_object()) return records;
  for (const auto& [key, record] : value.items()) {
    try {
      records.emplace(key, fromJson(record));
    } catch (const DecodingError&) {
    }
  }
  return records;
}

}  // namespace tarnivox
