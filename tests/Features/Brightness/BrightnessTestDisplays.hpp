#pragma once
// The display IDs the brightness tests share: the built-in panel is 1 and an external monitor 2
// in every test; the boost tests add a monitor dimmed in software and one without extended range.

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox::brightness_test {

inline constexpr DisplayID builtIn = 1;
inline constexpr DisplayID panel = builtIn;
inline constexpr DisplayID external = 2;
inline constexpr DisplayID lifted = 3;
inline constexpr DisplayID plain = 4;

}  // namespace tarnivox::brightness_test
