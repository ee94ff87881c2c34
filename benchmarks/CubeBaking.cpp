// Baking a filter's colour cube: the full grade with a 65³ table, at the base and the largest
// cube size, the way the processor bakes fastest (eight entries at a time where it has AVX2), and
// at the largest size four at a time, as processors without AVX2 bake it. Runs on every filter
// change for every display with a filter, and has to fit one 16 ms push with room to spare.
// Reports the median of 10 runs; on one core:
//   taskset -c 2 build/release/benchmarks/bench_CubeBaking
#include <benchmark/benchmark.h>

#include <string>

#include "Entities/VideoFilter/VideoFilterPass.hpp"

namespace {

tarnivox::LUT3D table65() {
  std::string text = "LUT_3D_SIZE 65\n";
  const double last = 64;
  for (int b = 0; b < 65; ++b)
    for (int g = 0; g < 65; ++g)
      for (int r = 0; r < 65; ++r)
        text += std::to_string(r / last) + " " + std::to_string(g / last * 0.95) + " " + std::to_string(b / last * 0.9) + "\n";
  return tarnivox::LUT3D(text);
}

tarnivox::VideoFilter fullGrade() {
  tarnivox::VideoFilter f;
  f.brightness = 0.05;
  f.contrast = 1.2;
  f.saturation = 1.1;
  f.hue = 10;
  f.kelvin = 5600;
  f.tint = 0.1;
  f.gamma = 0.95;
  f.gainRed = 1.05;
  f.liftBlue = 0.02;
  f.lutMix = 0.8;
  f.lut = tarnivox::LUTReference{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F.cube", "Bench"};
  return f;
}

void bake(benchmark::State& state, tarnivox::VideoFilter::CubeLanes lanes) {
  static const tarnivox::LUT3D table = table65();
  const tarnivox::VideoFilter filter = fullGrade();
  const int size = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(filter.cube(&table, 0.9f, size, lanes));
  state.counters["entries"] = double(size) * size * size;
}

void BakeCube(benchmark::State& state) { bake(state, tarnivox::VideoFilter::CubeLanes::fastest); }
BENCHMARK(BakeCube)->Arg(33)->Arg(64)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BakeCubeFourLanes(benchmark::State& state) { bake(state, tarnivox::VideoFilter::CubeLanes::four); }
BENCHMARK(BakeCubeFourLanes)->Arg(64)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
