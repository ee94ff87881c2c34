#pragma once
// The colour-management framework of the simulated desk: the installed profiles, and every
// display as a colour device with its factory default profile id and its custom profiles.
// Setting custom profiles posts the display-profiles notification in the distributed centre.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "System/Desk/DeskState.hpp"

namespace tarnivox {

// One installed profile as the iteration describes it; each entry may be missing.
struct ColorSyncProfileInfo {
  std::optional<std::string> profileClass;  // "mntr" for display profiles
  std::optional<std::string> url;           // URL text, any scheme
  std::optional<std::string> description;
};

// Profile id to URL text; nothing is the null marker.
using ColorSyncCustomProfiles = std::map<std::string, std::optional<std::string>>;

// A device's information.
struct ColorSyncDeviceInfo {
  ColorSyncCustomProfiles customProfiles;
  std::optional<std::string> factoryDefaultProfileID;  // the default id among its factory profiles
};

class ColorSync {
 public:
  // The profile class of display profiles.
  static constexpr std::string_view displayProfileClass = "mntr";
  // The key of a device's default profile id; also a profile id of its own among custom profiles.
  static constexpr std::string_view deviceDefaultProfileIDKey = "DeviceDefaultProfileID";

  // Called once per installed profile, on the calling thread; returning false stops the iteration.
  using ProfileIterator = bool (*)(const ColorSyncProfileInfo* profile, void* userInfo);

  explicit ColorSync(DeskState& desk) : desk_(desk) {}

  // Calls `iterator` for every installed profile, in the installed order, before returning.
  void iterateInstalledProfiles(ProfileIterator iterator, void* userInfo, bool waitForCacheReply) const;
  // The display's device id as the display server gives it; nothing for a display the desk
  // does not have.
  std::optional<std::string> displayUUID(DisplayID display) const;
  // Nothing for an unknown device or one whose information cannot be read.
  std::optional<ColorSyncDeviceInfo> copyDisplayDeviceInfo(const std::string& uuid) const;
  // Merges the entries into the device's custom profiles (a null marker is stored as one); false
  // for an unknown device or when the desk refuses.
  bool setDisplayCustomProfiles(const std::string& uuid, const ColorSyncCustomProfiles& profiles);

  // Whether the file at `path` is an ICC profile that can be opened: a regular file whose
  // header is a profile header (below).
  static bool isReadableProfile(const std::string& path);
  // Whether `header` (the first bytes of a file of `fileSize` bytes) is an ICC profile header:
  // at least 128 bytes, the signature "acsp" at byte 36, and a declared size (big-endian, bytes
  // 0...3) of at least 128 that the file holds.
  static bool isProfileHeader(std::span<const std::uint8_t> header, std::uint64_t fileSize);

 private:
  std::optional<DisplayID> displayWithUUID(const Desk& desk, const std::string& uuid) const;
  DeskState& desk_;
};

}  // namespace tarnivox
