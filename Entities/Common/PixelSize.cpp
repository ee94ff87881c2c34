/*
 * Maps a pixel size to and from its JSON object and hashes it for unordered containers.
 */
#include "Entities/Common/PixelSize.hpp"

#include "Entities/Common/Hash.hpp"

namespace tarnivox {

Json PixelSize::toJson() const { return Json{{"width", width}, {"height", height}}; }

PixelSize PixelSize::fromJson(const Json& value) {
  json::requireObject(value, "PixelSize");
  return {json::required<std::int64_t>(value, "width"), json::required<std::int64_t>(value, "height")};
}

}  // namespace tarnivox

// Hashes the same two members that equality compares, so equal sizes get equal hashes.
std::size_t std::hash<tarnivox::PixelSize>::operator()(const tarnivox::PixelSize& size) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, size.width, size.height);
  return seed;
}
