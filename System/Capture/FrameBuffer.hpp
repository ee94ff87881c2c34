#pragma once
// One picture of a capture: 32-bit BGRA pixels (blue, green, red, alpha in memory), rows of
// `bytesPerRow` bytes, tagged with a colour-space name. Captures hand frames out as
// `std::shared_ptr<const FrameBuffer>`; a buffer counts as in use while anyone but its pool
// holds it (a layer showing it, a frame still on its way).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnivox {

struct FrameBuffer {
  static constexpr int bytesPerPixel = 4;

  int width = 0;
  int height = 0;
  std::size_t bytesPerRow = 0;
  std::string colorSpace;
  std::vector<std::uint8_t> bytes;

  FrameBuffer() = default;
  // Black and opaque; rows are exactly `width` pixels unless `rowBytes` asks for more.
  FrameBuffer(int width_, int height_, std::size_t rowBytes = 0)
      : width(width_), height(height_),
        bytesPerRow(rowBytes > 0 ? rowBytes : static_cast<std::size_t>(width_) * bytesPerPixel),
        bytes(bytesPerRow * static_cast<std::size_t>(height_)) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixel(x, y)[3] = 255;
  }

  std::uint8_t* row(int y) { return bytes.data() + static_cast<std::size_t>(y) * bytesPerRow; }
  const std::uint8_t* row(int y) const { return bytes.data() + static_cast<std::size_t>(y) * bytesPerRow; }
  std::uint8_t* pixel(int x, int y) { return row(y) + static_cast<std::size_t>(x) * bytesPerPixel; }
  const std::uint8_t* pixel(int x, int y) const { return row(y) + static_cast<std::size_t>(x) * bytesPerPixel; }
};

using FrameRef = std::shared_ptr<const FrameBuffer>;

}  // namespace tarnivox
