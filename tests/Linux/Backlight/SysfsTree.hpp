#pragma once
// A folder laid out as the kernel's sysfs lays out backlights: class/backlight/<name>/ with its
// attributes, and a `device` link to its parent under devices/ (a DRM connector such as
// card0-eDP-1, a PCI or ACPI device).
#include <filesystem>
#include <fstream>
#include <string>

#include "Support/TempDir.hpp"

namespace tarnivox::testing {

class SysfsTree {
 public:
  std::filesystem::path root() const { return dir_.path().toStdString(); }
  std::filesystem::path folder(const std::string& name) const { return root() / "class" / "backlight" / name; }

  // A backlight; an empty `parent` gives it no device link.
  std::filesystem::path addBacklight(const std::string& name, const std::string& type, const std::string& max,
                                     const std::string& brightness = "0\n", const std::string& parent = {}) {
    const auto at = folder(name);
    std::filesystem::create_directories(at);
    write(at / "type", type);
    write(at / "max_brightness", max);
    write(at / "brightness", brightness);
    write(at / "actual_brightness", brightness);
    if (!parent.empty()) {
      std::filesystem::create_directories(root() / "devices" / parent);
      std::filesystem::create_directory_symlink("../../../devices/" + parent, at / "device");
    }
    return at;
  }

  // Writes in place, as the kernel's attributes change (the file stays the same file).
  static void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
  }

 private:
  TempDir dir_;
};

}  // namespace tarnivox::testing
