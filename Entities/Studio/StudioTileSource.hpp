#pragma once
#include <cstddef>
#include <functional>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

// What one studio tile shows: the live picture of `source` (the tile's virtual display) drawn
// into `frame`, in the target display's own point space.
struct StudioTileSource {
  DisplayID source = 0;
  Rect frame;

  friend bool operator==(const StudioTileSource&, const StudioTileSource&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::StudioTileSource> {
  std::size_t operator()(const tarnivox::StudioTileSource& tile) const noexcept;
};
