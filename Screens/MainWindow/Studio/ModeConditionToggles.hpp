#pragma once
// Any number of mode conditions for a display switched on and off, as menu entries: "Любой
// режим" (on while none is), the display's resolutions and the aspect conditions. The studio
// page's auto-start card shows them as a display's mode menu.

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Display/ModeCondition.hpp"

class QMenu;

namespace tarnivox {

class ModeConditionToggles {
 public:
  // The conditions after switching "Любой режим": on clears them all, off changes nothing.
  static std::vector<ModeCondition> switchAny(std::vector<ModeCondition> conditions, bool on);
  // After switching one condition: on appends it, off removes every entry equal to it.
  static std::vector<ModeCondition> switchCondition(std::vector<ModeCondition> conditions,
                                                    const ModeCondition& condition, bool on);

  // Fills `menu` with the toggles; `changed` gets the conditions after each switch.
  static void fill(QMenu& menu, const std::vector<ModeCondition>& conditions, std::span<const DisplayMode> modes,
                   const std::optional<DisplayMode>& current,
                   std::function<void(std::vector<ModeCondition>)> changed);
};

}  // namespace tarnivox
