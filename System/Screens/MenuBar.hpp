#pragma once
// The menu bar of the simulated desk: shown at the top of every screen unless hidden. A screen's
// visible frame is its frame without the menu bar; on a panel with a camera housing the menu bar
// is as tall as the strip the screen keeps clear.

#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct MenuBar {
  bool hidden = false;
  double height = 24;  // points, on screens without a camera housing

  friend bool operator==(const MenuBar&, const MenuBar&) = default;

  // {"hidden": bool, "height": points > 0}, both optional.
  static MenuBar fromJson(const Json& value);
};

}  // namespace tarnivox
