#pragma once
#include <functional>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

// Makes a display completely black without switching it off: the display keeps its mode,
// arrangement and brightness. A key press while the blackout has the keyboard reports `onExit`.
class BlackoutService {
 public:
  using ExitHandler = std::function<void(DisplayID)>;

  virtual ~BlackoutService() = default;

  // True when the display is now covered; false when it has no screen.
  virtual bool cover(DisplayID display) = 0;
  virtual void uncover(DisplayID display) = 0;

  // Called on the main thread when the user ends the blackout of a display with a key.
  ExitHandler onExit;
};

}  // namespace tarnivox
