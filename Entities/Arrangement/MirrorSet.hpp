#pragma once
// A display that is mirrored, with the displays that mirror it.

#include <vector>

#include "Entities/Arrangement/DisplayPlacement.hpp"

namespace tarnivox {

struct MirrorSet {
  DisplayPlacement master;                // mirrors nothing itself
  std::vector<DisplayPlacement> mirrors;  // in the order of the input list; never empty

  friend bool operator==(const MirrorSet&, const MirrorSet&) = default;
};

}  // namespace tarnivox
