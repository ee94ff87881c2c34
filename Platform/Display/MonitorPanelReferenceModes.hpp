#pragma once
// On Linux: the simulated desk's only; a real machine has no reference modes (the list is empty).
// Reference modes (a monitor's presets) through the display-panel framework.

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/ReferenceModeService.hpp"
#include "Platform/Display/MonitorPanel.hpp"

namespace tarnivox {

class MonitorPanelReferenceModes : public ReferenceModeService {
 public:
  explicit MonitorPanelReferenceModes(MonitorPanel& panel) : panel_(panel) {}

  std::vector<ReferenceMode> modes(DisplayID display) const override;
  std::optional<std::int64_t> activeMode(DisplayID display) const override;
  bool setMode(std::int64_t index, DisplayID display) override;

 private:
  // The presets that answer every preset selector and are valid, in order.
  std::vector<MonitorPanelPreset> presets(DisplayID display, std::optional<MonitorPanelDisplay> object) const;

  MonitorPanel& panel_;
  Logger logger_{"ReferenceMode"};
};

}  // namespace tarnivox
