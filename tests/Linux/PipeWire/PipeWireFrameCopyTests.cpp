// The one copy of a PipeWire frame into a frame buffer: rows at the producer's stride (or packed
// where it left the stride unsaid), a rectangle of the picture, BGRx made opaque and BGRA kept,
// and planes that cannot hold the picture at their stride refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Linux/PipeWire/PipeWireFrameCopy.hpp"

namespace tarnivox::testing {
namespace {

// A picture of `width` × `height` at `stride` bytes a row: each pixel's blue, green and red are
// its column, its row and 7, and its fourth byte `fourth`; the padding after each row is 0xEE.
std::vector<std::uint8_t> pictureBytes(int width, int height, int stride, std::uint8_t fourth) {
  std::vector<std::uint8_t> bytes(std::size_t(stride) * std::size_t(height), 0xEE);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      auto* p = bytes.data() + std::size_t(y) * std::size_t(stride) + std::size_t(x) * 4;
      p[0] = std::uint8_t(x);
      p[1] = std::uint8_t(y);
      p[2] = 7;
      p[3] = fourth;
    }
  return bytes;
}

PipeWireVideoFrame frameOver(const std::vector<std::uint8_t>& bytes, int width, int height, int stride,
                             PipeWirePixelFormat pixels) {
  PipeWireVideoFrame frame;
  frame.data = bytes.data();
  frame.size = bytes.size();
  frame.stride = stride;
  frame.format.width = std::uint32_t(width);
  frame.format.height = std::uint32_t(height);
  frame.format.pixels = pixels;
  return frame;
}

TEST(PipeWireFrameCopy, CopiesTheRectangleRowByRowAtTheStrideWithOpaqueAlphaForBGRx) {
  struct Case {
    const char* name;
    int stride;         // in the bytes
    int statedStride;   // what the producer says (0: unsaid)
    PipeWirePixelFormat pixels;
    std::uint8_t fourth;
    QRect area;
    std::uint8_t alpha;  // expected
  };
  const Case cases[] = {
      {"packed rows, BGRx", 40, 40, PipeWirePixelFormat::bgrx, 0x00, {0, 0, 10, 6}, 255},
      {"padded rows, BGRx", 64, 64, PipeWirePixelFormat::bgrx, 0x12, {0, 0, 10, 6}, 255},
      {"a stride left unsaid", 40, 0, PipeWirePixelFormat::bgrx, 0x00, {0, 0, 10, 6}, 255},
      {"a rectangle of padded rows", 64, 64, PipeWirePixelFormat::bgrx, 0x00, {3, 2, 5, 3}, 255},
      {"BGRA keeps its alpha", 64, 64, PipeWirePixelFormat::bgra, 0x80, {1, 1, 8, 4}, 0x80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = pictureBytes(10, 6, c.stride, c.fourth);
    const auto frame = frameOver(bytes, 10, 6, c.statedStride, c.pixels);
    EXPECT_EQ(pipeWireRowBytes(frame), std::size_t(c.stride));
    FrameBuffer into(c.area.width(), c.area.height());
    ASSERT_TRUE(copyPipeWirePicture(frame, c.area, into));
    for (int y = 0; y < into.height; ++y)
      for (int x = 0; x < into.width; ++x) {
        const auto* p = into.pixel(x, y);
        ASSERT_EQ(p[0], c.area.x() + x) << x << "," << y;
        ASSERT_EQ(p[1], c.area.y() + y) << x << "," << y;
        ASSERT_EQ(p[2], 7);
        ASSERT_EQ(p[3], c.alpha);
      }
  }
}

TEST(PipeWireFrameCopy, RefusesPlanesThatCannotHoldThePictureAndAreasOutsideIt) {
  struct Case {
    const char* name;
    int stride;
    std::size_t size;  // bytes of the plane
    QRect area;
    bool unchanged;
  };
  const std::size_t whole = 64 * 6;
  const Case cases[] = {
      {"a stride shorter than a row", 36, whole, {0, 0, 10, 6}, false},
      {"a negative stride", -64, whole, {0, 0, 10, 6}, false},
      {"too few bytes for the last row", 64, 64 * 5 + 39, {0, 0, 10, 6}, false},
      {"an area past the picture", 64, whole, {5, 0, 10, 6}, false},
      {"an empty area", 64, whole, {0, 0, 0, 0}, false},
      {"an unchanged frame", 64, whole, {0, 0, 10, 6}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = pictureBytes(10, 6, 64, 0);
    auto frame = frameOver(bytes, 10, 6, c.stride, PipeWirePixelFormat::bgrx);
    frame.size = c.size;
    frame.unchanged = c.unchanged;
    FrameBuffer into(std::max(c.area.width(), 1), std::max(c.area.height(), 1));
    const auto before = into.bytes;
    EXPECT_FALSE(copyPipeWirePicture(frame, c.area, into));
    EXPECT_EQ(into.bytes, before) << "nothing copied";
  }
  // The last row need not reach the stride's end.
  const auto bytes = pictureBytes(10, 6, 64, 0);
  auto exact = frameOver(bytes, 10, 6, 64, PipeWirePixelFormat::bgrx);
  exact.size = 64 * 5 + 40;
  EXPECT_EQ(pipeWireRowBytes(exact), 64u);
}

}  // namespace
}  // namespace tarnivox::testing
