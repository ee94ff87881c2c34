#pragma once
// On Linux: the simulated desk's; an X server's rotation is RandRRotationService (a CRTC's rotation).
// Display rotation through the display-panel framework; the built-in panel never rotates.

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/DisplayRotationService.hpp"
#include "Platform/Display/MonitorPanel.hpp"
#include "System/DisplayServer/DisplayServer.hpp"

namespace tarnivox {

class MonitorPanelRotationService : public DisplayRotationService {
 public:
  MonitorPanelRotationService(DeskState& desk, MonitorPanel& panel) : server_(desk), panel_(panel) {}

  bool isSupported(DisplayID display) const override;
  std::int64_t rotation(DisplayID display) const override;
  void setRotation(std::int64_t degrees, DisplayID display) override;

 private:
  DisplayServer server_;
  MonitorPanel& panel_;
  Logger logger_{"Rotation"};
};

}  // namespace tarnivox
