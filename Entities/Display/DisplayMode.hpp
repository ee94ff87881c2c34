#pragma once
// One mode of one online display, as the display server reports it.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tarnivox {

struct DisplayMode {
  std::int32_t id = 0;  // the server's mode number; unique only within one display's list
  std::int64_t width = 0;        // points
  std::int64_t height = 0;       // points
  std::int64_t pixelWidth = 0;   // pixels
  std::int64_t pixelHeight = 0;  // pixels
  double refreshRate = 0;        // hertz; 0 when the server reports none
  bool isUsableForDesktop = false;

  // Widths alone decide: fewer points than pixels across.
  bool isHiDPI() const { return width < pixelWidth; }

  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::DisplayMode> {
  std::size_t operator()(const tarnivox::DisplayMode& mode) const noexcept;
};
