#pragma once
// The choice of one mode condition for a display, as a menu: the pixel resolutions the display
// offers (a HiDPI one named by its point size, the current one marked) and the aspect
// conditions, optionally with "Любой режим" for none. The rule editor's condition menu is one.

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Display/ModeCondition.hpp"

class QMenu;

namespace tarnivox {

class ModeConditionPicker {
 public:
  // The resolution entries: the conditions of `kept` the display does not offer (aspect ones
  // left out), then the offered ones.
  static std::vector<ModeCondition> resolutions(std::span<const DisplayMode> modes,
                                                std::span<const ModeCondition> kept);
  // "2880 × 1800 (1440×900 HiDPI)", "2560 × 1440 — сейчас", "21:9 и шире".
  static QString label(const ModeCondition& condition, std::span<const DisplayMode> modes,
                       const std::optional<DisplayMode>& current);

  // Fills `menu` with checkable entries, the chosen one checked; `pick` gets the entry chosen
  // (none for "Любой режим", offered only when `allowsAny`).
  static void fill(QMenu& menu, const std::optional<ModeCondition>& chosen, std::span<const DisplayMode> modes,
                   const std::optional<DisplayMode>& current, bool allowsAny,
                   std::function<void(std::optional<ModeCondition>)> pick);
};

}  // namespace tarnivox
