#pragma once
// A remembered display mode: point and pixel size and refresh rate. Matching a live mode
// allows the refresh rate to differ by up to half a hertz; equality compares it exactly.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "Entities/Common/Json.hpp"
#include "Entities/Display/DisplayMode.hpp"

namespace tarnivox {

struct SavedMode {
  static constexpr double refreshTolerance = 0.5;  // Hz

  std::int64_t width = 0;        // points
  std::int64_t height = 0;       // points
  std::int64_t pixelWidth = 0;   // pixels
  std::int64_t pixelHeight = 0;  // pixels
  double refreshRate = 0;        // Hz

  SavedMode() = default;
  SavedMode(std::int64_t width, std::int64_t height, std::int64_t pixelWidth, std::int64_t pixelHeight,
            double refreshRate);
  explicit SavedMode(const DisplayMode& mode);

  // Same sizes and a refresh rate within the tolerance (NaN never matches).
  bool matches(const DisplayMode& mode) const;

  friend bool operator==(const SavedMode&, const SavedMode&) = default;

  // {"width", "height", "pixelWidth", "pixelHeight", "refreshRate"}, all required.
  Json toJson() const;
  static SavedMode fromJson(const Json& value);
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::SavedMode> {
  std::size_t operator()(const tarnivox::SavedMode& mode) const noexcept;
};
