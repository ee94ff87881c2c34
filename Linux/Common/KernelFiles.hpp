#pragma once
// Where the kernel's sysfs files are read. On a real machine that is /sys; an end-to-end test
// starts the application with TARNIVOX_SYSFS_ROOT naming a folder laid out as /sys is (class/drm,
// class/backlight, bus/i2c, …). Facilities take the root as a constructor argument, so tests in
// one process can give each its own tree; the application hands them sysfsRoot().
#include <filesystem>
#include <optional>
#include <string>

namespace tarnivox {

// /sys, or the folder TARNIVOX_SYSFS_ROOT names (read once, at the first call).
const std::filesystem::path& sysfsRoot();

// The text of a small sysfs attribute without its trailing newline; nothing when it cannot be
// read or is no regular file. Reads at most `limit` bytes: an attribute is never larger than a
// page.
std::optional<std::string> readAttribute(const std::filesystem::path& file, std::size_t limit = 4096);

}  // namespace tarnivox
