#pragma once
// On Linux: the simulated desk's Dock; the real world composes no studio, so no Dock is read.
// The system Dock for the studio: the edge its "orientation" preference names, and a restart
// when its bar is off the main display (or, with `orphanedOnly`, on no display at all), by
// ending the Dock process, which the system starts again on the main display. Every answer is
// read fresh. Main thread only.

#include <optional>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Studio/DockService.hpp"
#include "System/Capture/DeskScreenCapture.hpp"
#include "System/Dock/DockProcess.hpp"

namespace tarnivox {

class SystemDock : public DockService {
 public:
  SystemDock(DeskState& desk, DeskScreenCapture& capture, DockProcess& dock) : desk_(desk), capture_(capture), dock_(dock) {}

  DockEdge edge() const override;
  void moveToMainDisplay(bool orphanedOnly) override;

  // The frame of the process's first window at the Dock level in the window list.
  std::optional<Rect> barFrame(std::int32_t pid) const;

 private:
  Logger log_{"Studio"};
  DeskState& desk_;
  DeskScreenCapture& capture_;
  DockProcess& dock_;
};

}  // namespace tarnivox
