#pragma once
// What the studio tests share: the ultrawide monitor that starts a studio.

#include "Entities/Restore/DisplayIdentity.hpp"

namespace tarnivox::studio_test {

inline const DisplayIdentity kWide{"7789-30000-1", "Wide", false};

}  // namespace tarnivox::studio_test
