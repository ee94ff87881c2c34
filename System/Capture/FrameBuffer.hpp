#pragma once
// One picture of a capture: 32-bit BGRA pixels (blue, green, red, alpha in memory), rows of
// `bytesPerRow` bytes, tagged with a colour-space name. Captures hand frames out as
// `std::shared_ptr<const FrameBuffer>`; a buffer counts as in use while anyone but its pool
// holds it (a layer showing it, a frame still on its way). The pixels are the buffer's own
// `bytes`, or memory held elsewhere (`shared`: a shared-memory segment the display server
// wrote into), kept while the buffer lives.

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
  std::shared_ptr<std::uint8_t> shared;  // when set, the pixels, in place of `bytes`

  FrameBuffer() = default;
  // Black and opaque; rows are exactly `width` pixels unless `rowBytes` asks for more.
  FrameBuffer(int width_, int height_, std::size_t rowBytes = 0)
      : width(width_), height(height_),
        bytesPerRow(rowBytes > 0 ? rowBytes : static_cast<std::size_t>(width_) * bytesPerPixel),
        bytes(bytesPerRow * static_cast<std::size_t>(height_)) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixel(x, y)[3] = 255;
  }

  // Over memory held elsewhere: `height` rows of `rowBytes` at `pixels`.
  FrameBuffer(int width_, int height_, std::size_t rowBytes, std::shared_ptr<std::uint8_t> pixels)
      : width(width_), height(height_), bytesPerRow(rowBytes), shared(std::move(pixels)) {}

  std::uint8_t* data() { return shared ? shared.get() : bytes.data(); }
  const std::uint8_t* data() const { return shared ? shared.get() : bytes.data(); }
  std::uint8_t* row(int y) { return data() + static_cast<std::size_t>(y) * bytesPerRow; }
  const std::uint8_t* row(int y) const { return data() + static_cast<std::size_t>(y) * bytesPerRow; }
  std::uint8_t* pixel(int x, int y) { return row(y) + static_cast<std::size_t>(x) * bytesPerPixel; }
  const std::uint8_t* pixel(int x, int y) const { return row(y) + static_cast<std::size_t>(x) * bytesPerPixel; }
};

using FrameRef = std::shared_ptr<const FrameBuffer>;

}  // namespace tarnivox
