#pragma once
// One change that brings a display back to its protected configuration.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Display/DisplayMode.hpp"

namespace tarnivox {

struct Correction {
  // Switch the display to this mode.
  struct Mode {
    DisplayID display = 0;
    DisplayMode mode;
    friend bool operator==(const Mode&, const Mode&) = default;
  };
  // Set the display's rotation (whole degrees).
  struct Rotation {
    DisplayID display = 0;
    std::int64_t rotation = 0;
    friend bool operator==(const Rotation&, const Rotation&) = default;
  };
  // Set the display's colour profile (a file URL); absent means back to the default profile.
  struct Profile {
    DisplayID display = 0;
    std::optional<std::string> profile;
    friend bool operator==(const Profile&, const Profile&) = default;
  };
  // Move the displays to these origins, relative to the main display's origin.
  struct Arrangement {
    std::map<DisplayID, Point> origins;
    friend bool operator==(const Arrangement&, const Arrangement&) = default;
  };

  std::variant<Mode, Rotation, Profile, Arrangement> change;

  static Correction mode(DisplayID display, DisplayMode mode) { return {Mode{display, mode}}; }
  static Correction rotation(DisplayID display, std::int64_t degrees) { return {Rotation{display, degrees}}; }
  static Correction profile(DisplayID display, std::optional<std::string> url) {
    return {Profile{display, std::move(url)}};
  }
  static Correction arrangement(std::map<DisplayID, Point> origins) { return {Arrangement{std::move(origins)}}; }

  friend bool operator==(const Correction&, const Correction&) = default;
};

}  // namespace tarnivox
