/*
 * Serves the desk's stored colour profiles and checks profile files on disk. A device is addressed
 * by a text computed from its display's fields; the text is not stored, so a lookup recomputes it
 * display by display until one matches. Reading and setting custom profiles both start with that
 * lookup and then use the display's ID as the key into the device table. The file checks use no
 * desk state.
 */
#include "System/ColorSync/ColorSync.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <vector>

namespace tarnivox {

void ColorSync::iterateInstalledProfiles(ProfileIterator iterator, void* userInfo, bool) const {
  if (!iterator) return;
  // A copy, so that the callback may call back into the desk.
  const auto profiles = desk_.read([](const Desk& desk) { return desk.colorSync.profiles; });
  for (const auto& profile : profiles) {
    // Lives for one call of the iterator, which must copy whatever it wants to keep.
    const ColorSyncProfileInfo info{profile.profileClass, profile.url, profile.description};
    if (!iterator(&info, userInfo)) return;
  }
}

namespace {

// The display's ID is split over the fourth group and the last four digits: ID 0x00010002 gives
// 8001 there and an ending of 0002. The digits are upper case and displayWithUUID compares the
// text exactly, so a lower-case spelling finds nothing.
std::string uuidOf(const Desk::Display& display) {
  std::array<char, 40> text{};
  std::snprintf(text.data(), text.size(), "%08X-%04X-%04X-%04X-%08X%04X", display.vendor, display.model >> 16,
                display.model & 0xFFFFu, 0x8000u | (display.id >> 16 & 0x0FFFu), display.serial,
                display.id & 0xFFFFu);
  return text.data();
}

}  // namespace

std::optional<std::string> ColorSync::displayUUID(DisplayID id) const {
  return desk_.read([&](const Desk& desk) -> std::optional<std::string> {
    const auto* display = desk.display(id);
    if (!display) return std::nullopt;
    return uuidOf(*display);
  });
}

std::optional<DisplayID> ColorSync::displayWithUUID(const Desk& desk, const std::string& uuid) const {
  for (const auto& display : desk.displays)
    if (uuidOf(display) == uuid) return display.id;
  return std::nullopt;
}

std::optional<ColorSyncDeviceInfo> ColorSync::copyDisplayDeviceInfo(const std::string& uuid) const {
  return desk_.read([&](const Desk& desk) -> std::optional<ColorSyncDeviceInfo> {
    const auto display = displayWithUUID(desk, uuid);
    if (!display) return std::nullopt;
    const auto it = desk.colorSync.devices.find(*display);
    // A display missing from the device table still counts as a device, with default values; only
    // an unknown display or an unreadable device gives nothing.
    const ColorSyncDesk::Device device = it == desk.colorSync.devices.end() ? ColorSyncDesk::Device{} : it->second;
    if (device.unreadable) return std::nullopt;
    return ColorSyncDeviceInfo{device.customProfiles, device.defaultProfileID};
  });
}

bool ColorSync::setDisplayCustomProfiles(const std::string& uuid, const ColorSyncCustomProfiles& profiles) {
  bool accepted = false;
  std::string line;
  desk_.changeSystemState([&](Desk& desk) {
    const auto display = displayWithUUID(desk, uuid);
    if (!display) return;
    // Built before the refusal check so that a refused request is recorded too, as in "set custom
    // profiles 3: 1=null refused". For an unknown device the line stays empty and nothing is
    // recorded.
    line = "set custom profiles " + std::to_string(*display) + ":";
    for (const auto& [id, url] : profiles) line += " " + id + "=" + url.value_or("null");
    const auto described = desk.colorSync.devices.find(*display);
    if (described != desk.colorSync.devices.end() && described->second.refuses) return;
    // Creates the entry when the display has none yet. Profile ids the request does not mention
    // keep their values.
    auto& device = desk.colorSync.devices[*display];
    for (const auto& [id, url] : profiles) device.customProfiles[id] = url;
    accepted = true;
  });
  if (!line.empty()) desk_.record(line + (accepted ? "" : " refused"));
  return accepted;
}

bool ColorSync::isProfileHeader(std::span<const std::uint8_t> header, std::uint64_t fileSize) {
  static constexpr std::size_t headerSize = 128;
  if (header.size() < headerSize || fileSize < headerSize) return false;
  if (header[36] != 'a' || header[37] != 'c' || header[38] != 's' || header[39] != 'p') return false;
  // Bytes 0, 0, 2, 12 declare 2 * 256 + 12 = 524 bytes: a file of 523 fails, while one of 524 or
  // more passes, as extra bytes at the end are allowed.
  const std::uint64_t declared = (std::uint64_t{header[0]} << 24) | (std::uint64_t{header[1]} << 16) |
                                 (std::uint64_t{header[2]} << 8) | std::uint64_t{header[3]};
  return declared >= headerSize && declared <= fileSize;
}

bool ColorSync::isReadableProfile(const std::string& path) {
  // Opened without waiting and checked after opening, so that a pipe or a device put in the
  // file's place cannot block the read.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  std::array<std::uint8_t, 128> header{};
  std::size_t filled = 0;
  // Zeroed, so that after a failed fstat the mode is not that of a regular file and the final test
  // answers false.
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    // One read may return fewer bytes than asked for, so this goes on until the header is full,
    // the file ends or a read fails. isProfileHeader then turns down a header that stayed short.
    while (filled < header.size()) {
      const auto count = ::read(descriptor, header.data() + filled, header.size() - filled);
      if (count <= 0) break;
      filled += static_cast<std::size_t>(count);
    }
  }
  ::close(descriptor);
  return S_ISREG(status.st_mode) &&
         isProfileHeader(std::span(header.data(), filled), static_cast<std::uint64_t>(status.st_size));
}

}  // namespace tarnivox
