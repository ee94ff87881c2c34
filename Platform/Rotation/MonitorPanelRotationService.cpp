/*
 * Reads a display's rotation from the display server and changes it through the display's panel
 * object. A change needs a display that is not built in and a panel object that allows it. Setting
 * checks this itself, so callers need not ask isSupported first, and a refusal is thrown before
 * the orientation is touched.
 */
#include "Platform/Rotation/MonitorPanelRotationService.hpp"

#include <algorithm>

#include "Entities/Rotation/DisplayRotation.hpp"

namespace tarnivox {

bool MonitorPanelRotationService::isSupported(DisplayID display) const {
  if (server_.isBuiltin(display)) return false;
  const auto object = panel_.display(display, MonitorPanel::rotationSelectors);
  return object && object->canChangeOrientation();
}

std::int64_t MonitorPanelRotationService::rotation(DisplayID display) const {
  return static_cast<std::int64_t>(server_.rotation(display));
}

void MonitorPanelRotationService::setRotation(std::int64_t degrees, DisplayID display) {
  const auto& allowed = DisplayRotation::all;
  // Angles are not normalised: the full 64-bit value must equal a listed one before it is narrowed
  // below.
  if (std::find(allowed.begin(), allowed.end(), degrees) == allowed.end())
    throw DisplayRotationError(DisplayRotationErrorCase::unsupported);
  if (server_.isBuiltin(display)) throw DisplayRotationError(DisplayRotationErrorCase::unsupported);
  const auto checked = panel_.display(display, MonitorPanel::rotationSelectors);
  if (!checked || !checked->canChangeOrientation()) throw DisplayRotationError(DisplayRotationErrorCase::unsupported);
  auto object = panel_.display(display, MonitorPanel::rotationSelectors);
  if (!object) throw DisplayRotationError(DisplayRotationErrorCase::unsupported);
  object->setOrientation(static_cast<std::int32_t>(degrees));
  logger_.notice("Rotated display {} to {}°", display, degrees);
}

}  // namespace tarnivox
