/*
 * Builds a panel's brightness control from JSON, filling in a working panel for absent keys.
 */
#include "System/DisplayServices/PanelBrightness.hpp"

namespace tarnivox {

PanelBrightness PanelBrightness::fromJson(const Json& value) {
  json::requireObject(value, "panelBrightness");
  PanelBrightness panel;
  // The fallback is the fresh struct's own level, so {} gives 0.75.
  panel.level = json::optional<float>(value, "level").value_or(panel.level);
  panel.canChange = json::optional<bool>(value, "canChange").value_or(true);
  panel.getStatus = json::optional<std::int32_t>(value, "getStatus").value_or(0);
  panel.setStatus = json::optional<std::int32_t>(value, "setStatus").value_or(0);
  return panel;
}

}  // namespace tarnivox
