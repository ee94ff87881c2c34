#pragma once
#include <cstddef>
#include <functional>

#include "Entities/Common/Hash.hpp"

namespace tarnivox {

// What a display can do above its SDR white.
struct EDRHeadroom {
  double current = 1;    // the headroom offered now (1 = no extended range in use)
  double potential = 1;  // the largest headroom the display can offer (1 or less = none)
  bool isBuiltIn = false;
  bool isLift = false;  // boost is a gamma lift, not extended range

  bool isCapable() const { return potential > 1; }

  friend bool operator==(const EDRHeadroom&, const EDRHeadroom&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::EDRHeadroom> {
  std::size_t operator()(const tarnivox::EDRHeadroom& headroom) const noexcept {
    std::size_t seed = 0;
    tarnivox::hashCombineAll(seed, headroom.current, headroom.potential, headroom.isBuiltIn, headroom.isLift);
    return seed;
  }
};
