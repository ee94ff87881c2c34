/*
 * Ties each Dock icon mode to its stored text and to the decision whether the icon shows. Parsing
 * runs through the list of modes and compares rawValue, so the texts stand in one place only.
 */
#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace tarnivox {

// When the application shows an icon in the Dock; stored under "dockIconMode".
enum class DockIconMode { whenWindowOpen, always, never };

// A mode missing from this list could still be written by rawValue but not read back.
inline constexpr std::array<DockIconMode, 3> kAllDockIconModes{DockIconMode::whenWindowOpen, DockIconMode::always,
                                                               DockIconMode::never};

constexpr std::string_view rawValue(DockIconMode mode) {
  switch (mode) {
    case DockIconMode::whenWindowOpen: return "whenWindowOpen";
    case DockIconMode::always: return "always";
    case DockIconMode::never: return "never";
  }
  // Reached only by a value outside the enumerators, which is then treated as whenWindowOpen, as
  // in showsIcon.
  return "whenWindowOpen";
}

// Exact, case-sensitive.
constexpr std::optional<DockIconMode> dockIconModeFromRawValue(std::string_view text) {
  for (const auto mode : kAllDockIconModes)
    if (rawValue(mode) == text) return mode;
  return std::nullopt;
}

constexpr bool showsIcon(DockIconMode mode, bool windowOpen) {
  switch (mode) {
    case DockIconMode::whenWindowOpen: return windowOpen;
    case DockIconMode::always: return true;
    case DockIconMode::never: return false;
  }
  return windowOpen;
}

}  // namespace tarnivox
