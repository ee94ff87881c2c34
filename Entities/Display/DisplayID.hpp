#pragma once
#include <cstdint>

namespace tarnivox {

// The number the display server gives an online display; live state is keyed by it.
using DisplayID = std::uint32_t;

}  // namespace tarnivox
