// The kernel's backlight class is read from files, one folder per backlight. Any text in its
// attributes must read without a crash: the backlight chosen has a largest level above 0, and
// every level maps to a raw value from 1 to that largest level and back into 0…1. The zero bytes
// of the input split it into the "type", "max_brightness" and "brightness" of two backlights, one
// on the built-in connector and one under an ACPI device; a missing one has no file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "Linux/Backlight/BacklightCurve.hpp"
#include "Linux/Backlight/BacklightDevice.hpp"
#include "ScratchFolder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  static const char* const names[] = {"intel_backlight", "acpi_video0"};
  static const std::filesystem::path root = [] {
    const auto folder = fuzzing::scratchFolder("fuzz-backlight");
    const auto parent = [&](const char* device) {
      std::filesystem::create_directories(folder / "devices" / device);
      return std::filesystem::path("../../../devices") / device;
    };
    for (const char* name : names) std::filesystem::create_directories(folder / "class" / "backlight" / name);
    std::filesystem::create_directory_symlink(parent("card0-eDP-1"),
                                              folder / "class" / "backlight" / names[0] / "device");
    std::filesystem::create_directory_symlink(parent("LNXVIDEO:00"),
                                              folder / "class" / "backlight" / names[1] / "device");
    return folder;
  }();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  for (const char* name : names) {
    for (const char* attribute : {"type", "max_brightness", "brightness"}) {
      const auto file = root / "class" / "backlight" / name / attribute;
      if (at > input.size()) {
        std::filesystem::remove(file);
        continue;
      }
      const std::size_t end = std::min(input.find('\0', at), input.size());
      std::ofstream(file, std::ios::binary | std::ios::trunc) << input.substr(at, end - at);
      at = end + 1;
    }
  }
  const auto chosen = BacklightDevice::builtIn(root);
  if (!chosen) return 0;
  if (chosen->maxBrightness == 0) std::abort();
  const auto raw = BacklightDevice::readValue(chosen->folder / "brightness");
  if (!raw) return 0;
  const Brightness level = BacklightCurve::level(*raw, chosen->maxBrightness);
  if (!(level.value() >= 0 && level.value() <= 1)) std::abort();
  const auto back = BacklightCurve::raw(level, chosen->maxBrightness);
  if (back < 1 || back > chosen->maxBrightness) std::abort();
  return 0;
}
