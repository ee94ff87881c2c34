#pragma once
#include <optional>

namespace tarnivox {

// The system's thermal state, ordered by its raw value.
enum class ThermalLevel : int { nominal = 0, fair = 1, serious = 2, critical = 3 };

// 0...3; nothing for any other raw value.
inline std::optional<ThermalLevel> thermalLevel(int rawValue) {
  if (rawValue < 0 || rawValue > 3) return std::nullopt;
  return static_cast<ThermalLevel>(rawValue);
}

}  // namespace tarnivox
