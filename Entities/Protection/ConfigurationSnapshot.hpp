#pragma once
// The protected configuration: per display its mode, rotation and colour profile, and the
// arrangement relative to the main display; with the corrections that bring drifted displays back.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Entities/Common/Json.hpp"
#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Protection/Correction.hpp"
#include "Entities/Protection/DisplayState.hpp"
#include "Entities/Protection/SavedArrangement.hpp"
#include "Entities/Protection/SavedMode.hpp"

namespace tarnivox {

struct ConfigurationSnapshot {
  std::map<std::string, SavedMode> modes;           // per hardware key of a mode-protected display
  std::optional<SavedArrangement> arrangement;      // absent when no arrangement is protected
  std::map<std::string, std::int64_t> rotations;    // per hardware key
  // Per hardware key; a key holding nothing remembers that the display used its default profile.
  std::map<std::string, std::optional<std::string>> profiles;

  // The offered mode that `saved` stands for: desktop-usable first, then nearest refresh rate,
  // then list order.
  static std::optional<DisplayMode> matchingMode(const std::vector<DisplayMode>& modes, const SavedMode& saved);

  // A new snapshot of the online `states`, protecting the modes of `modeKeys` and the
  // positions of `arrangementKeys`; entries of protected displays that are offline survive.
  static ConfigurationSnapshot capture(const std::vector<DisplayState>& states, const std::set<std::string>& modeKeys,
                                       const std::set<std::string>& arrangementKeys,
                                       const ConfigurationSnapshot& previous);

  // Takes the current rotation and colour profile of the non-mirroring `states` whose key is in `keys`.
  void adoptLook(const std::vector<DisplayState>& states, const std::set<std::string>& keys);

  // Corrections for the displays that left the saved configuration: modes, then rotations and
  // profiles, then at most one arrangement correction.
  static std::vector<Correction> drift(const std::vector<DisplayState>& current, const ConfigurationSnapshot& saved);

  friend bool operator==(const ConfigurationSnapshot&, const ConfigurationSnapshot&) = default;

  // "modes", "rotations" and "profiles" always written (absent profiles as null), "arrangement"
  // only when present. Reading requires "modes"; missing "rotations"/"profiles" read as empty.
  Json toJson() const;
  static ConfigurationSnapshot fromJson(const Json& value);

 private:
  // Per hardware key, the frame origin minus the main display's; absent for an empty list, a
  // hardware key listed twice, or no main display.
  static std::optional<std::map<std::string, Point>> relativeOrigins(const std::vector<DisplayState>& states);
};

}  // namespace tarnivox
