#pragma once
// Captures the studio's tile displays and draws them onto the target display. Called on the
// main thread; `onFailure` runs on it.

#include <functional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/Studio/StudioTileSource.hpp"

namespace tarnivox {

class StudioCompositor {
 public:
  virtual ~StudioCompositor() = default;

  // Whether the application may capture the screen now; never prompts.
  virtual bool hasCapturePermission() const = 0;
  // Asks the system (which may prompt) and tells whether capture is granted.
  virtual bool requestCapturePermission() = 0;
  // From a successful start until stop() or a failure.
  virtual bool isRunning() const = 0;

  // Compositing ended by itself after a successful start: a short description.
  std::function<void(const std::string&)> onFailure;

  // Covers `target` with the tiles' live pictures, one source per tile in tile order, at up
  // to `refreshRate` frames per second; returns once compositing runs. Throws when it cannot
  // start (for example when the target has no screen).
  virtual QCoro::Task<void> start(DisplayID target, std::vector<StudioTileSource> tiles, double refreshRate) = 0;
  // Ends compositing and removes what it showed; harmless when not running.
  virtual void stop() = 0;
};

}  // namespace tarnivox
