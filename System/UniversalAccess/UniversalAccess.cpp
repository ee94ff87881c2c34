/*
 * Offers the grayscale filter of the shared desk state behind a framework that may be missing.
 * Callers open it, look a function up by name, then call it.
 */
#include "System/UniversalAccess/UniversalAccess.hpp"

namespace tarnivox {

std::optional<UniversalAccess> UniversalAccess::open(DeskState& desk) {
  if (desk.isMissing(std::string(frameworkName))) return std::nullopt;
  return UniversalAccess(desk);
}

bool UniversalAccess::resolves(std::string_view function) const { return !desk_->isMissing(std::string(function)); }

bool UniversalAccess::grayscaleIsEnabled() const {
  return desk_->read([](const Desk& desk) { return desk.grayscale.enabled; });
}

void UniversalAccess::grayscaleSetEnabled(bool enabled) {
  desk_->record(std::string("grayscale ") + (enabled ? "on" : "off"));
  desk_->changeSystemState([&](Desk& desk) {
    // A refusal is silent, though the request is still recorded; callers must read
    // grayscaleIsEnabled back to notice it.
    if (!desk.grayscale.refuses) desk.grayscale.enabled = enabled;
  });
}

}  // namespace tarnivox
