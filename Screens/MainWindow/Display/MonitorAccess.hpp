#pragma once
// Why a display's monitor cannot be controlled (its DDC/CI device is missing or refused), as the
// platform says it, for the display page's brightness caption. The composition root puts one in
// the main window's environment; a page without it never shows a reason.

#include <functional>
#include <optional>
#include <string>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

struct MonitorAccess {
  std::function<std::optional<std::string>(DisplayID)> unavailableReason;

  std::optional<std::string> reason(DisplayID display) const {
    return unavailableReason ? unavailableReason(display) : std::nullopt;
  }
};

}  // namespace tarnivox
