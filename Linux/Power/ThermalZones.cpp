/*
 * Reads a temperature and numbered trip points for each zone and keeps the highest state found.
 * Values that are unreadable or malformed never raise the state, and a thermal directory that
 * cannot be opened gives 0.
 */
#include "Linux/Power/ThermalZones.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <system_error>

#include "Linux/Common/KernelFiles.hpp"

namespace tarnivox {

namespace {

constexpr std::size_t kMaxZones = 256;
constexpr int kMaxTripPoints = 64;
constexpr std::size_t kAttributeLimit = 64;

std::optional<std::int64_t> millidegrees(const std::filesystem::path& file) {
  const auto text = readAttribute(file, kAttributeLimit);
  if (!text || text->empty()) return std::nullopt;
  std::int64_t value = 0;
  const char* end = text->data() + text->size();
  // from_chars stops at the first character it cannot use, so the end is checked as well: "45000"
  // passes, "45.0" does not.
  const auto [rest, error] = std::from_chars(text->data(), end, value);
  if (error != std::errc() || rest != end) return std::nullopt;
  return value;
}

std::int64_t stateOfZone(const std::filesystem::path& zone) {
  const auto temperature = millidegrees(zone / "temp");
  if (!temperature) return 0;
  std::int64_t state = 0;
  for (int trip = 0; trip < kMaxTripPoints; ++trip) {
    const std::string prefix = "trip_point_" + std::to_string(trip) + "_";
    const auto type = readAttribute(zone / (prefix + "type"), kAttributeLimit);
    if (!type) break;  // trip points are numbered without gaps
    const std::int64_t level = *type == "critical" ? 3 : *type == "hot" ? 2 : 0;
    // Other trip types have level 0 and drop out here, as does a level already reached. At 96000,
    // with hot at 90000 and critical at 105000, the state becomes 2 and stays there.
    if (level <= state) continue;
    const auto tripTemperature = millidegrees(zone / (prefix + "temp"));
    if (!tripTemperature || *tripTemperature <= 0) continue;
    if (*temperature >= *tripTemperature) state = level;
  }
  return state;
}

}  // namespace

std::int64_t thermalStateOfZones(const std::filesystem::path& sysfs) {
  std::error_code error;
  std::filesystem::directory_iterator zones(sysfs / "class" / "thermal", error);
  if (error) return 0;
  std::int64_t state = 0;
  std::size_t seen = 0;
  // The limit counts every directory entry, not just the zones.
  for (; zones != std::filesystem::directory_iterator() && ++seen <= kMaxZones; zones.increment(error)) {
    if (error) break;
    const auto& zone = zones->path();
    if (!zone.filename().string().starts_with("thermal_zone")) continue;
    state = std::max(state, stateOfZone(zone));
    if (state == 3) break;
  }
  return state;
}

}  // namespace tarnivox
