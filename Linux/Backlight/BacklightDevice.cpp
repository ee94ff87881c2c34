#include "Linux/Backlight/BacklightDevice.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

#include "Linux/Common/KernelFiles.hpp"

namespace tarnivox {

namespace {

// A level attribute is a handful of digits; a longer text is not one.
constexpr std::size_t attributeLimit = 64;

// The DRM connector the device's parent is, by the parent's device name; nothing for a parent
// of another kind (a PCI, ACPI or platform device) or no parent link at all.
std::optional<std::string> parentConnector(const std::filesystem::path& folder) {
  std::error_code error;
  const auto link = folder / "device";
  if (!std::filesystem::exists(link, error)) return std::nullopt;
  const auto target = std::filesystem::is_symlink(link, error) ? std::filesystem::read_symlink(link, error)
                                                               : std::filesystem::canonical(link, error);
  if (error) return std::nullopt;
  auto name = target.filename().string();
  if (name.empty()) name = target.parent_path().filename().string();  // a link ending in "/"
  if (!BacklightDevice::connectorType(name)) return std::nullopt;
  return name.substr(name.find('-') + 1);
}

}  // namespace

std::optional<std::uint32_t> BacklightDevice::readValue(const std::filesystem::path& file) {
  // readAttribute takes regular files only: a pipe or a folder in its place reads as nothing.
  const auto text = readAttribute(file, attributeLimit);
  if (!text || text->empty() || text->size() >= attributeLimit) return std::nullopt;
  if (!std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, parsed] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (parsed != std::errc() || end != text->data() + text->size()) return std::nullopt;
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<BacklightDevice::Type> BacklightDevice::typeNamed(const std::string& text) {
  if (text == "firmware") return Type::firmware;
  if (text == "platform") return Type::platform;
  if (text == "raw") return Type::raw;
  return std::nullopt;
}

std::optional<std::string> BacklightDevice::connectorType(const std::string& deviceName) {
  // card<N>-<type>-<index>, as the DRM core names a connector's device.
  if (!deviceName.starts_with("card")) return std::nullopt;
  const auto first = deviceName.find('-');
  const auto last = deviceName.rfind('-');
  if (first == std::string::npos || last <= first + 1 || last + 1 >= deviceName.size()) return std::nullopt;
  const auto isDigits = [](std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!isDigits(std::string_view(deviceName).substr(4, first - 4)) ||
      !isDigits(std::string_view(deviceName).substr(last + 1)))
    return std::nullopt;
  return deviceName.substr(first + 1, last - first - 1);
}

bool BacklightDevice::isBuiltInConnectorType(const std::string& type) {
  return type == "eDP" || type == "LVDS" || type == "DSI";
}

std::vector<BacklightDevice> BacklightDevice::list(const std::filesystem::path& sysfsRoot) {
  std::vector<BacklightDevice> devices;
  std::error_code error;
  const auto folder = sysfsRoot / "class" / "backlight";
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return devices;
  std::size_t looked = 0;
  for (const auto& entry : entries) {
    if (++looked > maxDevices) break;
    BacklightDevice device;
    device.name = entry.path().filename().string();
    device.folder = entry.path();
    const auto type = readAttribute(device.folder / "type", attributeLimit);
    const auto kind = type ? typeNamed(*type) : std::nullopt;
    const auto max = readValue(device.folder / "max_brightness");
    if (!kind || !max || *max == 0) continue;
    device.type = *kind;
    device.maxBrightness = *max;
    device.connector = parentConnector(device.folder);
    devices.push_back(std::move(device));
  }
  std::sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return devices;
}

std::optional<BacklightDevice> BacklightDevice::builtIn(const std::filesystem::path& sysfsRoot) {
  std::optional<BacklightDevice> chosen;
  for (auto& device : list(sysfsRoot)) {
    // "eDP-1": the connector's type before its index.
    if (device.connector && !isBuiltInConnectorType(device.connector->substr(0, device.connector->rfind('-'))))
      continue;
    // Listed by name: the first of the most preferred type stays.
    if (!chosen || device.type < chosen->type) chosen = std::move(device);
  }
  return chosen;
}

}  // namespace tarnivox
