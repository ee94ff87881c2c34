#pragma once
// How the displays settle into one connected desktop after a configuration changes: the main
// display keeps its place, every other display stays where it is when it shares a stretch of
// edge with one already settled and overlaps none, and otherwise goes to the closest place
// where it does; so the pointer can always cross from any display to any other. The display
// server of the desk, the X world's changes and KWin's all settle this way.

#include <map>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox::Arrangement {

// One display that takes room on the desktop (a mirror set counts once, as its master).
struct SettlingDisplay {
  DisplayID id = 0;
  Rect frame;
  // The configuration itself moved it: such displays give way to those it left in place.
  bool moved = false;
};

// The origin of every display once settled, in the displays' own coordinates. `main` keeps its
// place (the first display when `main` is not among them). A display that fits nowhere beside
// the others goes right of them all, level with the main display's top.
std::map<DisplayID, Point> settled(const std::vector<SettlingDisplay>& displays, DisplayID main);

}  // namespace tarnivox::Arrangement
