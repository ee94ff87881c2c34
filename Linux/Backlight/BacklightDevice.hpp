#pragma once
// A backlight of the kernel's backlight class (<sysfs>/class/backlight/<name>/): its name, how
// its driver reaches the hardware (`type`), its largest level and, when the kernel names it, the
// DRM connector it belongs to (its parent device, a `device` link to card0-eDP-1 and the like).
//
// The built-in panel's backlight is chosen as the kernel's documentation advises: a firmware
// interface before a platform one before raw hardware registers, so that the firmware and the
// driver never drive the panel at cross purposes. A device that the kernel places under a DRM
// connector counts only when that connector is a built-in one (eDP, LVDS, DSI); a backlight of
// an external DisplayPort panel is left alone. Reading never writes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarnivox {

struct BacklightDevice {
  enum class Type { firmware, platform, raw };  // in the order they are preferred

  std::string name;                  // the folder's name: intel_backlight, acpi_video0, …
  Type type = Type::raw;
  std::filesystem::path folder;      // <sysfs>/class/backlight/<name>
  std::uint32_t maxBrightness = 0;   // above 0
  std::optional<std::string> connector;  // "eDP-1" when the parent is a DRM connector

  friend bool operator==(const BacklightDevice&, const BacklightDevice&) = default;

  // Every backlight with a known type and a largest level above 0, by name. At most
  // `maxDevices` folders are looked at.
  static std::vector<BacklightDevice> list(const std::filesystem::path& sysfsRoot);
  // The built-in panel's backlight, or nothing.
  static std::optional<BacklightDevice> builtIn(const std::filesystem::path& sysfsRoot);

  // A level attribute (brightness, actual_brightness, max_brightness): a regular file holding
  // one decimal whole number from 0 to 2^31 − 1 and a newline. Anything else gives nothing.
  static std::optional<std::uint32_t> readValue(const std::filesystem::path& file);
  // The type attribute's text ("firmware", "platform", "raw"), or nothing.
  static std::optional<Type> typeNamed(const std::string& text);
  // The connector type of a DRM connector's device name ("card0-eDP-1" → "eDP", "card1-DP-2" →
  // "DP"), or nothing for any other device.
  static std::optional<std::string> connectorType(const std::string& deviceName);
  static bool isBuiltInConnectorType(const std::string& type);

  static constexpr std::size_t maxDevices = 256;
};

}  // namespace tarnivox
