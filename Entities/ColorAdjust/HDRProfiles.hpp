#pragma once
#include <map>
#include <optional>
#include <string>

#include "Entities/ColorAdjust/ProfileChoice.hpp"
#include "Entities/Common/Json.hpp"

namespace tarnivox {

// One display's colour profiles for HDR and for SDR, with the HDR state last seen on it.
struct HDRProfiles {
  std::optional<ProfileChoice> hdr;  // absent: leave the profile alone in HDR
  std::optional<ProfileChoice> sdr;  // absent: leave the profile alone in SDR
  std::optional<bool> wasHDR;        // absent: no state recorded yet

  // No choice for either state; `wasHDR` does not count.
  bool isEmpty() const { return !hdr && !sdr; }
  const std::optional<ProfileChoice>& profile(bool isHDR) const { return isHDR ? hdr : sdr; }
  // The choice due now, once per change of HDR state (and at the first look); records the state.
  std::optional<ProfileChoice> transition(bool isHDR);

  friend bool operator==(const HDRProfiles&, const HDRProfiles&) = default;

  // {"hdr", "sdr", "wasHDR"}, absent fields left out.
  Json toJson() const;
  static HDRProfiles fromJson(const Json& value);
  // The stored map by hardware key, record by record: one that cannot be read is left out and
  // the others are kept; anything but an object gives an empty map.
  static std::map<std::string, HDRProfiles> decodeEach(const Json& value);
};

}  // namespace tarnivox
