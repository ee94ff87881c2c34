#pragma once
// Where the window server's screens come from when they are not the simulated desk's: the real
// displays of the session the process runs on (the X server's outputs), each under the id its
// display list gives it, in the platform's device-independent pixels. Main thread only.

#include <optional>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "System/Screens/ScreenList.hpp"

namespace tarnivox {

class ScreenSource {
 public:
  virtual ~ScreenSource() = default;
  // The screens in the system's order, the main one first; empty when none can be read.
  virtual std::vector<Screen> screens() const = 0;
  // The real pointer in global points, where the source can read it.
  virtual std::optional<Point> pointer() const { return std::nullopt; }
};

}  // namespace tarnivox
