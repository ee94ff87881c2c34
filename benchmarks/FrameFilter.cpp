// A 3840 × 2160 frame through the frame filter: an identity pass, a cube only, warp + cube +
// sharpening, and the warp alone, with the rows over the worker pool and on one thread. Frames per second are the
// "fps" counter. With TARNIVOX_BENCH_EXPORT set to a folder, the raw BGRA frame ("frame.bgra")
// and the cube (".cube" text, "look.cube") are written there first, so that
// benchmarks/frame_filter.sh can run another filter on the same input.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Platform/Capture/FrameFilter.hpp"
#include "Platform/Capture/RowWorkers.hpp"

namespace {

using namespace tarnivox;

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kCubeSize = 33;

std::shared_ptr<const FrameBuffer> desktopFrame() {
  static const auto frame = [] {
    auto f = std::make_shared<FrameBuffer>(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        auto* p = f->pixel(x, y);
        p[0] = static_cast<std::uint8_t>((x * 255) / kWidth);
        p[1] = static_cast<std::uint8_t>((y * 255) / kHeight);
        p[2] = static_cast<std::uint8_t>(((x / 64 + y / 64) % 2) * 180 + 40);
      }
    return f;
  }();
  return frame;
}

VideoFilter grade() {
  VideoFilter f;
  f.contrast = 1.2;
  f.saturation = 1.1;
  f.kelvin = 5600;
  f.gamma = 0.95;
  return f;
}

void exportInputs(const VideoFilterPass& pass) {
  const char* folder = std::getenv("TARNIVOX_BENCH_EXPORT");
  if (folder == nullptr || *folder == 0) return;
  const auto frame = desktopFrame();
  std::ofstream raw(std::string(folder) + "/frame.bgra", std::ios::binary);
  raw.write(reinterpret_cast<const char*>(frame->bytes.data()), static_cast<std::streamsize>(frame->bytes.size()));
  std::ofstream cube(std::string(folder) + "/look.cube");
  cube << "LUT_3D_SIZE " << pass.cubeSize << "\n";
  const auto* entries = reinterpret_cast<const float*>(pass.cube->data());
  const std::size_t count = static_cast<std::size_t>(pass.cubeSize) * pass.cubeSize * pass.cubeSize;
  char line[96];
  for (std::size_t n = 0; n < count; ++n) {
    std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", entries[n * 4], entries[n * 4 + 1], entries[n * 4 + 2]);
    cube << line;
  }
}

VideoFilterPass passFor(int kind) {
  if (kind == 0) return VideoFilterPass{};
  VideoFilter filter = kind == 3 ? VideoFilter() : grade();
  if (kind >= 2) {
    filter.zoom = 1.2;
    filter.rotation = 3;
    filter.keystoneX = 0.05;
    if (kind == 2) filter.sharpness = 0.4;
  }
  VideoFilterPass pass(filter, nullptr, 1.0f);
  if (pass.cube && pass.cubeSize != kCubeSize) std::abort();
  return pass;
}

void Filter(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const bool pooled = state.range(1) != 0;
  const auto pass = passFor(kind);
  static const bool exported = [] {
    exportInputs(passFor(1));
    return true;
  }();
  benchmark::DoNotOptimize(exported);
  FrameFilter filter("sRGB", pooled ? &RowWorkers::shared() : nullptr);
  filter.set(pass);
  const auto frame = desktopFrame();
  for (auto _ : state) benchmark::DoNotOptimize(filter.apply(frame));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["threads"] = pooled ? RowWorkers::shared().helpers() + 1 : 1;
  static const char* const names[] = {"identity", "cube", "warp+cube+sharpen", "warp"};
  state.SetLabel(std::string(names[kind]) + (pooled ? ", pooled" : ", one thread"));
}
BENCHMARK(Filter)->ArgsProduct({{0, 1, 2, 3}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
