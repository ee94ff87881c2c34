/*
 * Drives FrameFilter with small synthetic frames and checks the resulting pixels, then checks
 * RowWorkers by counting rows and live threads. Most filter tests follow one path: build a
 * VideoFilterPass, hand it to the filter with set, call apply, and compare the output with the
 * input or with another run. The pool tests also depend on which returned frames are still held,
 * because a held buffer cannot be reused. The thread tests list the threads of the process, so
 * they need the ids taken before the workers exist.
 */
#include "Platform/Capture/FrameFilter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <functional>

#include "Platform/Capture/RowWorkers.hpp"

namespace tarnivox {
namespace {

struct RGB {
  int r, g, b;
};

// Each pixel is stored as blue, green, red and an opaque alpha. The casts wrap modulo 256, so
// `colour` has to return values from 0 to 255.
std::shared_ptr<FrameBuffer> frameOf(int width, int height, const std::function<RGB(int, int)>& colour) {
  auto frame = std::make_shared<FrameBuffer>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const RGB c = colour(x, y);
      auto* p = frame->pixel(x, y);
      p[0] = static_cast<std::uint8_t>(c.b);
      p[1] = static_cast<std::uint8_t>(c.g);
      p[2] = static_cast<std::uint8_t>(c.r);
      p[3] = 255;
    }
  return frame;
}

// Undoes the byte order of frameOf and drops alpha, which is why tests that care about alpha read
// the pixel bytes directly.
RGB at(const FrameBuffer& frame, int x, int y) {
  const auto* p = frame.pixel(x, y);
  return {p[2], p[1], p[0]};
}

// The largest values are 63 * 4 = 252 and (63 + 63) * 2 = 252, so nothing wraps. Red gives x and
// green gives y, so no two pixels are alike and a misplaced one shows.
FrameRef gradient64() {
  return frameOf(64, 64, [](int x, int y) { return RGB{x * 4, y * 4, (x + y) * 2}; });
}

// A cube of `size` whose entry at (r, g, b) is `map` of those coordinates (0…1).
VideoFilterPass cubePass(int size, const std::function<RGB(float, float, float)>& map) {
  VideoFilterPass pass;
  pass.cubeSize = size;
  std::vector<std::uint8_t> bytes;
  // `size` must be at least 2: with 1 the divisions below would be by zero.
  const float last = static_cast<float>(size - 1);
  // Red runs fastest and blue slowest, so entry (r, g, b) lies at index r + size * (g + size * b).
  // In a cube of size 2, entry (1, 0, 1) is number 5.
  for (int b = 0; b < size; ++b)
    for (int g = 0; g < size; ++g)
      for (int r = 0; r < size; ++r) {
        const RGB c = map(r / last, g / last, b / last);
        // An entry is four floats from 0 to 1, copied as raw bytes in the machine's own order. A
        // cube of size 17 has 4913 entries of 16 bytes, 78608 bytes in all.
        const float entry[4] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1};
        const auto* raw = reinterpret_cast<const std::uint8_t*>(entry);
        bytes.insert(bytes.end(), raw, raw + sizeof entry);
      }
  pass.cube = bytes;
  return pass;
}

// Adding 0.5 before the cast rounds to nearest, as the cast alone truncates. At size 17 the second
// step is 255 / 16 = 15.94, which becomes 16 and not 15.
VideoFilterPass swapRedBlue(int size) {
  return cubePass(size, [](float r, float g, float b) {
    return RGB{static_cast<int>(b * 255 + 0.5f), static_cast<int>(g * 255 + 0.5f), static_cast<int>(r * 255 + 0.5f)};
  });
}

TEST(FrameFilter, aCubeSwappingRedAndBlueSwapsThemInEveryPixel) {
  // With size 2 the cube holds just its eight corners, so nearly every pixel is interpolated. The
  // tolerance of one level below leaves room for the rounding of entries and of the result.
  for (const int size : {2, 17, 33}) {
    SCOPED_TRACE(size);
    FrameFilter filter("sRGB", nullptr);
    filter.set(swapRedBlue(size));
    const auto input = gradient64();
    const auto output = filter.apply(input);
    ASSERT_NE(output, nullptr);
    ASSERT_EQ(output->width, 64);
    ASSERT_EQ(output->height, 64);
    EXPECT_EQ(output->colorSpace, "sRGB");
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const RGB in = at(*input, x, y), out = at(*output, x, y);
        ASSERT_NEAR(out.r, in.b, 1) << x << "," << y;
        ASSERT_NEAR(out.g, in.g, 1) << x << "," << y;
        ASSERT_NEAR(out.b, in.r, 1) << x << "," << y;
        ASSERT_EQ(output->pixel(x, y)[3], 255);
      }
  }
}

TEST(FrameFilter, zoomBelowOneLeavesOpaqueBlackCornersAndKeepsTheMiddle) {
  FrameFilter filter("sRGB", nullptr);
  VideoFilterPass pass;
  pass.filter.zoom = 0.5;
  filter.set(pass);
  ASSERT_TRUE(filter.warps() || !filter.isIdentity());
  const auto white = frameOf(64, 64, [](int, int) { return RGB{255, 255, 255}; });
  const auto output = filter.apply(white);
  ASSERT_NE(output, nullptr);
  // At half zoom the picture covers 32 of 64 pixels, about 16 to 47 each way. The points (10, 32)
  // and (32, 10) lie on the middle lines but still outside it, so the border is checked on the
  // sides as well as in the corners.
  for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {10, 32}, {32, 10}}) {
    const auto* p = output->pixel(x, y);
    EXPECT_EQ(p[0], 0) << x << "," << y;
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 255);
  }
  const RGB middle = at(*output, 32, 32);
  EXPECT_EQ(middle.r, 255);
  EXPECT_EQ(middle.g, 255);
}

TEST(FrameFilter, aHorizontalFlipMirrorsThePicture) {
  FrameFilter filter("sRGB", nullptr);
  VideoFilterPass pass;
  pass.filter.flipsHorizontally = true;
  filter.set(pass);
  const auto input = gradient64();
  const auto output = filter.apply(input);
  ASSERT_NE(output, nullptr);
  // Column 5 must show input column 58, whose red is 232. Green is 80 along the whole of row 20,
  // so the second check shows that rows stay where they were.
  for (const int x : {0, 5, 40, 63}) {
    EXPECT_EQ(at(*output, x, 20).r, at(*input, 63 - x, 20).r) << x;
    EXPECT_EQ(at(*output, x, 20).g, at(*input, 63 - x, 20).g) << x;
  }
}

TEST(FrameFilter, sharpeningStartsAtFiveThousandths) {
  // A grey edge down the middle, through a cube that brightens a little.
  const auto edge = frameOf(64, 64, [](int x, int) { return x < 32 ? RGB{60, 60, 60} : RGB{190, 190, 190}; });
  // Maps 0 to 20 and 255 to 250, so the two greys come out near 74 and 191. Both are far from the
  // ends of the range, which leaves sharpening room to move them either way.
  const auto brighten = [](float r, float g, float b) {
    return RGB{static_cast<int>(r * 230 + 20), static_cast<int>(g * 230 + 20), static_cast<int>(b * 230 + 20)};
  };
  // Each call uses a new filter, so no state passes from one sharpness to the next, and returns a
  // copy of the bytes that outlives it. EXPECT is needed here because ASSERT cannot be used in a
  // function that returns a value.
  const auto outputWith = [&](double sharpness) {
    FrameFilter filter("sRGB", nullptr);
    auto pass = cubePass(9, brighten);
    pass.filter.sharpness = sharpness;
    filter.set(pass);
    const auto output = filter.apply(edge);
    EXPECT_NE(output, nullptr);
    return std::make_pair(filter.sharpens(), output ? output->bytes : std::vector<std::uint8_t>{});
  };
  const auto [cubeOnlySharpens, cubeOnly] = outputWith(0);
  const auto [belowSharpens, below] = outputWith(0.004);
  const auto [atSharpens, atLimit] = outputWith(0.005);
  EXPECT_FALSE(cubeOnlySharpens);
  EXPECT_FALSE(belowSharpens);
  EXPECT_TRUE(atSharpens);
  // Equality of every byte shows that sharpness 0.004 has no effect at all, not merely a small
  // one.
  EXPECT_EQ(below, cubeOnly);
  EXPECT_NE(atLimit, cubeOnly);
  // Only the edge changes: far from it the picture is the cube's.
  FrameBuffer sharpened = *edge;
  // The copy of `edge` supplies the width and height that at() needs to find a pixel; just its
  // bytes are replaced.
  sharpened.bytes = atLimit;
  FrameBuffer plain = *edge;
  plain.bytes = cubeOnly;
  // Column 32 is the first bright one, right at the edge, while column 5 is 27 columns away from
  // it.
  EXPECT_NE(at(sharpened, 32, 10).r, at(plain, 32, 10).r);
  EXPECT_EQ(at(sharpened, 5, 10).r, at(plain, 5, 10).r);
}

TEST(FrameFilter, fiveFramesWithEveryOutputHeldMakeFourBuffersAndRepeatTheFourth) {
  FrameFilter filter("sRGB", nullptr);
  filter.set(swapRedBlue(2));
  std::vector<FrameRef> held;
  // Holding every result keeps its buffer in use, so the fifth call finds no free one among the
  // four and hands out the latest again.
  for (int i = 0; i < 5; ++i) held.push_back(filter.apply(gradient64()));
  EXPECT_EQ(filter.pooledBuffers(), 4u);
  for (int i = 0; i < 4; ++i) ASSERT_NE(held[i], nullptr);
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) EXPECT_NE(held[i].get(), held[j].get());
  EXPECT_EQ(held[4].get(), held[3].get());
  // A buffer let go is taken again before any new one is made.
  const auto* second = held[1].get();
  held[1].reset();
  EXPECT_EQ(filter.apply(gradient64()).get(), second);
  EXPECT_EQ(filter.pooledBuffers(), 4u);
}

TEST(FrameFilter, aFrameOfAnotherSizeFlushesThePool) {
  FrameFilter filter("sRGB", nullptr);
  filter.set(swapRedBlue(2));
  // Both results stay held, which forces the second call to make a second buffer.
  const auto first = filter.apply(gradient64());
  const auto second = filter.apply(gradient64());
  EXPECT_EQ(filter.pooledBuffers(), 2u);
  const auto smaller = filter.apply(frameOf(32, 20, [](int, int) { return RGB{1, 2, 3}; }));
  ASSERT_NE(smaller, nullptr);
  EXPECT_EQ(smaller->width, 32);
  EXPECT_EQ(smaller->height, 20);
  // The two old buffers are still alive through `first` and `second`, but the pool no longer
  // counts them.
  EXPECT_EQ(filter.pooledBuffers(), 1u);
}

TEST(FrameFilter, anIdentityPassShowsTheCapturedFrameAndEmptiesThePool) {
  FrameFilter filter("sRGB", nullptr);
  // A filter without a pass is an identity too; null tells the caller to show the captured frame
  // itself.
  EXPECT_EQ(filter.apply(gradient64()), nullptr);
  filter.set(swapRedBlue(2));
  EXPECT_NE(filter.apply(gradient64()), nullptr);
  EXPECT_EQ(filter.pooledBuffers(), 1u);
  filter.set(VideoFilterPass{});
  // The pool is already empty after set, before another frame arrives.
  EXPECT_EQ(filter.pooledBuffers(), 0u);
  EXPECT_EQ(filter.apply(gradient64()), nullptr);
}

TEST(FrameFilter, rowsSplitOverWorkersGiveTheSamePictureAsOneThread) {
  RowWorkers workers(3);
  auto pass = swapRedBlue(17);
  pass.filter.zoom = 0.8;
  pass.filter.rotation = 7;
  pass.filter.keystoneX = 0.1;
  pass.filter.sharpness = 0.6;
  // 61 rows divide evenly by neither 3 nor 4, so equal bands cannot cover the picture, and the
  // remainders keep each channel within 0 to 255.
  const auto input = frameOf(97, 61, [](int x, int y) { return RGB{(x * 7) % 256, (y * 11) % 256, (x * y) % 256}; });
  FrameFilter single("sRGB", nullptr);
  FrameFilter pooled("sRGB", &workers);
  single.set(pass);
  pooled.set(pass);
  // `a` and `b` are let go at the end of each round, so later rounds can draw into used buffers,
  // where a pixel left unwritten could show.
  for (int i = 0; i < 3; ++i) {
    const auto a = single.apply(input);
    const auto b = pooled.apply(input);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->bytes, b->bytes);
  }
}

// The counters are plain ints, so this relies on bands that never share a row and on run returning
// after the last band is done. The cases of 1 and 2 rows have fewer rows than helpers.
TEST(RowWorkers, everyRowIsWorkedOnceAcrossRuns) {
  RowWorkers workers(3);
  for (const int rows : {1, 2, 5, 16, 1000}) {
    std::vector<int> seen(static_cast<std::size_t>(rows), 0);
    for (int run = 0; run < 3; ++run)
      workers.run(rows, [&](int first, int end) {
        for (int r = first; r < end; ++r) ++seen[static_cast<std::size_t>(r)];
      });
    for (int r = 0; r < rows; ++r) ASSERT_EQ(seen[static_cast<std::size_t>(r)], 3) << rows << " rows, row " << r;
  }
}

// The threads of this process now, by id. A thread an earlier test joined may still be listed for
// a moment; new ones are told apart by their ids, which are not used again so soon.
std::set<std::string> threadsOfThisProcess() {
  // Linux keeps one directory here for each thread of the process, named by its id.
  std::set<std::string> ids;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ids.insert(task.path().filename().string());
  return ids;
}

// Comparing ids rather than totals matters when an old thread disappears: from {10, 11} to {10,
// 12, 13} there are two new threads, though the set grew by one.
std::size_t threadsBesides(const std::set<std::string>& before) {
  const auto now = threadsOfThisProcess();
  return static_cast<std::size_t>(
      std::count_if(now.begin(), now.end(), [&](const std::string& id) { return !before.contains(id); }));
}

// The pool costs nothing until a picture is filtered: the helpers start with the first run, and
// then all of them take bands.
TEST(RowWorkers, helpersStartWithTheFirstRun) {
  const auto before = threadsOfThisProcess();
  RowWorkers workers(3);
  EXPECT_EQ(workers.helpers(), 3u);
  EXPECT_EQ(threadsBesides(before), 0u);
  workers.run(1, [](int, int) {});  // one row runs on the caller alone
  EXPECT_EQ(threadsBesides(before), 0u);
  // Several threads may add their band at the same moment, so the sum has to be atomic.
  std::atomic<int> rows = 0;
  workers.run(64, [&](int first, int end) { rows += end - first; });
  EXPECT_EQ(rows, 64);
  // The helpers outlive the run that started them, so they can still be counted here.
  EXPECT_EQ(threadsBesides(before), 3u);
}

}  // namespace
}  // namespace tarnivox
