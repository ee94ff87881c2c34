#pragma once
// One planned mirroring change: the display is to mirror `master`, or stop mirroring.

#include <optional>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

struct MirrorSetting {
  DisplayID display = 0;
  std::optional<DisplayID> master;  // absent: stop mirroring

  friend bool operator==(const MirrorSetting&, const MirrorSetting&) = default;
};

}  // namespace tarnivox
