#pragma once
// Where the desktop picture of a display's screen lies: the workspace's picture file of the
// first screen that shows the display.

#include <optional>
#include <string>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

class DesktopPictures {
 public:
  virtual ~DesktopPictures() = default;
  // The picture's file; none when no screen shows the display or its screen has no picture.
  virtual std::optional<std::string> pictureFile(DisplayID display) const = 0;
};

}  // namespace tarnivox
