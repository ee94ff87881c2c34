#include "Entities/Studio/StudioTileSource.hpp"

#include "Entities/Common/Hash.hpp"

std::size_t std::hash<tarnivox::StudioTileSource>::operator()(const tarnivox::StudioTileSource& tile) const noexcept {
  // Equal rectangles may differ in the sign of their sizes; the standardised form hashes alike.
  const tarnivox::Rect frame = tile.frame.standardized();
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, tile.source, frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
  return seed;
}
