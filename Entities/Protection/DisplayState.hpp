#pragma once
// The current state of one display as protection and restore gather it from the services.

#include <optional>
#include <string>
#include <vector>

#include "Entities/Arrangement/DisplayPlacement.hpp"
#include "Entities/Display/DisplayMode.hpp"

namespace tarnivox {

struct DisplayState {
  DisplayPlacement placement;
  std::optional<DisplayMode> mode;  // the current mode; absent when the display reports none
  std::vector<DisplayMode> modes;   // every mode offered, in the display's order
  // The file URL (absolute string) of the display's custom colour profile; absent for the default.
  std::optional<std::string> profile;

  const std::string& key() const { return placement.hardwareKey; }
  bool mirrors() const { return placement.mirrors(); }

  friend bool operator==(const DisplayState&, const DisplayState&) = default;
};

}  // namespace tarnivox
