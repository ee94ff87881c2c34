#pragma once
// The modes a mirror set shows. A mirror shows the whole of its master's picture when both show
// a mode of one size (no scaling transform: drivers without transforms, the dummy one among
// them, refuse one), so the master keeps its mode when every mirror offers its size; otherwise
// all of them take the largest size they all offer. Each output takes the mode of that size
// whose rate is nearest the master's.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "Linux/RandR/RandRState.hpp"

namespace tarnivox {

// Output id → mode id for `outputs` (the master's first, then its mirrors); nothing when they
// share no size.
std::optional<std::map<std::uint32_t, std::uint32_t>> mirrorModes(const RandRState& state,
                                                                  const std::vector<const RandROutput*>& outputs,
                                                                  std::uint32_t masterMode);

}  // namespace tarnivox
