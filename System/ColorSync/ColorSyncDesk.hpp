#pragma once
// The desk's colour profiles: the installed profiles (each in a folder, with its class and
// description) and each display's device entry (factory default profile id and custom
// profiles). Desk file member "colorSync" (docs/DESK.md).

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Json.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

struct ColorSyncDesk {
  // One installed profile as the profile iteration describes it; every entry may be missing.
  struct Profile {
    std::optional<std::string> profileClass = std::string("mntr");  // "mntr": a display profile
    std::optional<std::string> url;                                  // URL text, any scheme
    std::optional<std::string> description;
    friend bool operator==(const Profile&, const Profile&) = default;
  };

  // A display as a colour device.
  struct Device {
    std::optional<std::string> defaultProfileID = std::string("1");  // from its factory profiles
    // Profile id to URL text; nothing is the null marker, which clears an entry.
    std::map<std::string, std::optional<std::string>> customProfiles;
    bool unreadable = false;  // its device information cannot be read
    bool refuses = false;     // setting custom profiles is refused
    friend bool operator==(const Device&, const Device&) = default;
  };

  std::vector<Profile> profiles;
  // Devices described by the desk; any other display of the desk is a device with the defaults.
  std::map<DisplayID, Device> devices;

  // The "colorSync" object. A profile's "path" is taken from `baseFolder` when relative; a
  // profile or device that cannot be read is skipped and described in `problems`. Throws
  // DecodingError when the object or its lists have the wrong type.
  static ColorSyncDesk fromJson(const Json& value, const std::string& baseFolder, std::vector<std::string>& problems);

  friend bool operator==(const ColorSyncDesk&, const ColorSyncDesk&) = default;
};

}  // namespace tarnivox
