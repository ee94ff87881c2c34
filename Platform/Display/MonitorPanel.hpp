#pragma once
// On Linux: the simulated desk's only; rotation there is RandR's, and reference modes have no counterpart.
// The bridge to the display-panel framework: finds its manager class once, on first use, and
// hands out the framework's display object for a display id after checking that it answers
// every selector the caller needs. Shared by the reference-mode and rotation services.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Logger.hpp"
#include "System/MonitorPanel/MonitorPanelFramework.hpp"

namespace tarnivox {

class MonitorPanel {
 public:
  static const std::vector<std::string> referenceModeSelectors;
  static const std::vector<std::string> presetSelectors;
  static const std::vector<std::string> rotationSelectors;

  explicit MonitorPanel(DeskState& desk) : desk_(desk) {}

  // The display object, or nothing (logged when it lacks a selector).
  std::optional<MonitorPanelDisplay> display(DisplayID id, const std::vector<std::string>& requiring);

 private:
  // The framework with a usable manager class; looked up once, the result kept for the run.
  const std::optional<MonitorPanelFramework>& managerClass();

  DeskState& desk_;
  std::once_flag once_;
  std::optional<MonitorPanelFramework> framework_;
  Logger logger_{"MonitorPanel"};
};

}  // namespace tarnivox
