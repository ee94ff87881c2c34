#pragma once
#include "Entities/ColorAdjust/ChannelTables.hpp"

namespace tarnivox {

// A colour of three single-precision channels, nominally 0...1 but not limited to it.
using RGBColor = ChannelTables::Components;

}  // namespace tarnivox
