#pragma once
// Where the CRTCs of a new X configuration end up so that the desktop stays one connected
// whole, as the displays settle everywhere: the main display (the primary output's CRTC) keeps
// its place, the CRTCs shown at one place (a mirror set) move as one, and those the change moved
// give way to those it left in place. X's screen starts at 0, 0, so the places are then shifted
// to start there.

#include "Linux/RandR/RandRChange.hpp"

namespace tarnivox {

// `to` settled, `from` telling which CRTCs the change moved (relative to the main display).
RandRLayout settledLayout(const RandRLayout& from, RandRLayout to);

}  // namespace tarnivox
