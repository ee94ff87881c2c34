#include "Entities/Protection/SavedMode.hpp"

namespace tarnivox {

Json SavedMode::toJson() const {
  return Json{{"width", width},
              {"height", height},
              {"pixelWidth", pixelWidth},
              {"pixelHeight", pixelHeight},
              {"refreshRate", refreshRate}};
}

SavedMode SavedMode::fromJson(const Json& value) {
  json::requireObject(value, "SavedMode");
  return SavedMode{json::required<std::int64_t>(value, "width"), json::required<std::int64_t>(value, "height"),
                   json::required<std::int64_t>(value, "pixelWidth"),
                   json::required<std::int64_t>(value, "pixelHeight"), json::required<double>(value, "refreshRate")};
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::SavedMode>::operator()(const tarnivox::SavedMode& mode) const noexcept {
  std::size_t seed = 0;
  const auto mix = [&seed](std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  mix(std::hash<std::int64_t>{}(mode.width));
  mix(std::hash<std::int64_t>{}(mode.height));
  mix(std::hash<std::int64_t>{}(mode.pixelWidth));
  mix(std::hash<std::int64_t>{}(mode.pixelHeight));
  // +0.0 and -0.0 are equal, so they must hash alike.
  mix(std::hash<double>{}(mode.refreshRate == 0 ? 0.0 : mode.refreshRate));
  return seed;
}
