/*
 * Remembers a display mode by its sizes and refresh rate, decides whether a live mode still stands
 * for it, and converts it to and from JSON.
 */
#include "Entities/Protection/SavedMode.hpp"

#include <cmath>

#include "Entities/Common/Hash.hpp"

namespace tarnivox {

SavedMode::SavedMode(std::int64_t width_, std::int64_t height_, std::int64_t pixelWidth_, std::int64_t pixelHeight_,
                     double refreshRate_)
    : width(width_), height(height_), pixelWidth(pixelWidth_), pixelHeight(pixelHeight_), refreshRate(refreshRate_) {}

SavedMode::SavedMode(const DisplayMode& mode)
    : SavedMode(mode.width, mode.height, mode.pixelWidth, mode.pixelHeight, mode.refreshRate) {}

bool SavedMode::matches(const DisplayMode& mode) const {
  // The tolerance includes its limits: with 60 Hz saved, 59.5 and 60.5 match and 59.4 does not.
  // Sizes must be equal, so modes of one point size but different pixel sizes stay distinct.
  return mode.width == width && mode.height == height && mode.pixelWidth == pixelWidth &&
         mode.pixelHeight == pixelHeight && std::fabs(mode.refreshRate - refreshRate) <= refreshTolerance;
}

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

// Uses the exact refresh rate, in line with equality. Modes that only match within the tolerance
// can hash differently, so a hashed lookup cannot replace matches().
std::size_t std::hash<tarnivox::SavedMode>::operator()(const tarnivox::SavedMode& mode) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, mode.width, mode.height, mode.pixelWidth, mode.pixelHeight, mode.refreshRate);
  return seed;
}
