#pragma once
// The displays the colour profile tests stand up, and a profile's file URL from its path.

#include "Entities/Common/FileURL.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox::color_profile_test {

inline constexpr DisplayID builtIn = 1;
inline constexpr DisplayID monitor = 2;
inline constexpr DisplayID hdrMonitor = 3;

inline FileURL url(const char* path) { return *FileURL::fromPath(path); }

}  // namespace tarnivox::color_profile_test
