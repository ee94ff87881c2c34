#pragma once
// How hot the machine runs, from the kernel's thermal zones (<sysfs>/class/thermal/thermal_zone*/):
// each zone's `temp` and its trip points (`trip_point_N_type`, `trip_point_N_temp`, in
// millidegrees Celsius). A zone at or past a "hot" trip point makes the machine serious (2); at
// or past its "critical" trip point, critical (3); otherwise it is nominal (0). The hottest zone
// counts. Values that are not whole numbers, and trip points at or below 0 °C (what firmware
// reports for a trip point it does not use), are skipped. Reads only; nothing is cached.

#include <cstdint>
#include <filesystem>

namespace tarnivox {

// The raw thermal state (0 nominal, 2 serious, 3 critical) of the zones under `sysfs`.
std::int64_t thermalStateOfZones(const std::filesystem::path& sysfs);

}  // namespace tarnivox
