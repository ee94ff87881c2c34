/*
 * Checks that a frame's plane really holds the picture its format claims, then copies a rectangle
 * of it row by row. The copy relies on the checked stride, so no row is read past the plane's end.
 */
#include "Linux/PipeWire/PipeWireFrameCopy.hpp"

#include <cstdint>
#include <cstring>

namespace tarnivox {

std::size_t pipeWireRowBytes(const PipeWireVideoFrame& frame) {
  const std::size_t row = std::size_t(frame.format.width) * FrameBuffer::bytesPerPixel;
  // A height of 0 would wrap around in the height - 1 below.
  if (frame.stride < 0 || frame.format.height == 0) return 0;
  const std::size_t stride = frame.stride == 0 ? row : std::size_t(frame.stride);
  // For 1920×1080 with a stride of 8192, a row is 7680 bytes and the plane needs 8192 × 1079 +
  // 7680 = 8846848.
  if (stride < row) return 0;
  // The last row need not reach the stride's end.
  const std::size_t needed = stride * (frame.format.height - 1) + row;
  return frame.size >= needed ? stride : 0;
}

bool copyPipeWirePicture(const PipeWireVideoFrame& frame, const QRect& area, FrameBuffer& into) {
  const QRect picture(0, 0, int(frame.format.width), int(frame.format.height));
  const std::size_t stride = pipeWireRowBytes(frame);
  if (frame.unchanged || frame.data == nullptr || stride == 0 || area.isEmpty() || !picture.contains(area) ||
      into.width != area.width() || into.height != area.height())
    return false;
  const std::size_t rowBytes = std::size_t(area.width()) * FrameBuffer::bytesPerPixel;
  const bool opaque = frame.format.pixels == PipeWirePixelFormat::bgrx;
  for (int y = 0; y < area.height(); ++y) {
    // With a stride of 8192, an area at (10, 2) starts 2 × 8192 + 10 × 4 = 16424 bytes in.
    const std::uint8_t* source =
        frame.data + std::size_t(area.y() + y) * stride + std::size_t(area.x()) * FrameBuffer::bytesPerPixel;
    std::uint8_t* target = into.row(y);
    if (!opaque) {
      std::memcpy(target, source, rowBytes);
      continue;
    }
    for (std::size_t at = 0; at < rowBytes; at += FrameBuffer::bytesPerPixel) {
      std::uint32_t pixel;
      // Copied through a local, as the source need not be aligned for 32-bit access.
      std::memcpy(&pixel, source + at, sizeof pixel);
      pixel |= 0xFF000000u;  // little-endian BGRx: the fourth byte is the alpha
      std::memcpy(target + at, &pixel, sizeof pixel);
    }
  }
  return true;
}

}  // namespace tarnivox
