/*
 * Lists the installed display profiles and reads, sets or clears a display's custom one through
 * ColorSync. Listing hands a Collected to a callback as an untyped pointer. The custom profile
 * calls first turn the display id into a UUID and give up without one. Reading and writing go by
 * the same two keys, the default profile alias and the factory default id, so they must change
 * together.
 */
#include "Platform/ColorProfile/ColorSyncProfiles.hpp"

#include <QCoreApplication>
#include <QThread>

#include <map>
#include <string>

namespace tarnivox {

namespace {

// The profiles gathered by one iteration; lives for the duration of one call.
struct Collected {
  std::vector<ColorProfile> profiles;
};

bool collect(const ColorSyncProfileInfo* info, void* userInfo) {
  Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
  auto* collected = static_cast<Collected*>(userInfo);
  // Returns true for skipped entries as well, so that one unusable profile does not end the
  // iteration.
  if (!info || !collected) return true;
  if (info->profileClass != ColorSync::displayProfileClass) return true;
  const auto url = info->url ? FileURL::parse(*info->url) : std::nullopt;
  if (!url) return true;
  // A missing or empty description falls back to the file name without its extension.
  const bool described = info->description && !info->description->empty();
  collected->profiles.push_back({*url, described ? *info->description : url->nameWithoutExtension()});
  return true;
}

// The URL of a readable profile file; nothing for any other URL text.
std::optional<FileURL> readableProfile(const std::string& urlText) {
  auto url = FileURL::parse(urlText);
  if (!url || !ColorSync::isReadableProfile(url->path())) return std::nullopt;
  return url;
}

}  // namespace

std::vector<ColorProfile> ColorSyncProfiles::installedProfiles() const {
  Collected collected;
  colorSync_.iterateInstalledProfiles(&collect, &collected, /*waitForCacheReply=*/true);
  return std::move(collected.profiles);
}

std::optional<FileURL> ColorSyncProfiles::customProfile(DisplayID display) const {
  const auto uuid = colorSync_.displayUUID(display);
  if (!uuid) return std::nullopt;
  const auto info = colorSync_.copyDisplayDeviceInfo(*uuid);
  if (!info) return std::nullopt;
  // Entries without a URL, or whose URL names no readable profile, are left out before the choice
  // is made.
  std::map<std::string, FileURL> profiles;
  for (const auto& [id, urlText] : info->customProfiles)
    if (urlText)
      if (auto url = readableProfile(*urlText)) profiles.emplace(id, std::move(*url));
  return ColorProfile::custom(profiles, info->factoryDefaultProfileID, std::string(ColorSync::deviceDefaultProfileIDKey));
}

bool ColorSyncProfiles::setProfile(const std::optional<FileURL>& profile, DisplayID display) {
  const auto uuid = colorSync_.displayUUID(display);
  if (!uuid) return false;
  const std::string name = profile ? profile->lastPathComponent() : "factory";
  // Checked before anything is written, so a refused profile leaves the device's entries as they
  // were.
  if (profile && !ColorSync::isReadableProfile(profile->path())) {
    logger_.error("Profile {} for display {} is no readable colour profile", privately(name), display);
    return false;
  }
  // Without a profile the value is empty, and clearing writes that under the same keys as setting.
  const std::optional<std::string> value = profile ? std::optional(profile->absoluteString()) : std::nullopt;
  ColorSyncCustomProfiles entries{{std::string(ColorSync::deviceDefaultProfileIDKey), value}};
  // Without device information or a factory default id, only the alias is written.
  if (const auto info = colorSync_.copyDisplayDeviceInfo(*uuid); info && info->factoryDefaultProfileID)
    entries[*info->factoryDefaultProfileID] = value;
  const bool accepted = colorSync_.setDisplayCustomProfiles(*uuid, entries);
  if (!accepted) logger_.error("ColorSync refused profile {} for display {}", privately(name), display);
  return accepted;
}

}  // namespace tarnivox
