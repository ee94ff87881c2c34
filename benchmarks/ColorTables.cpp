// Gamma tables are rebuilt on every brightness, dimming and colour change of a display; a
// rebuild must stay far below one frame.
#include <benchmark/benchmark.h>

#include "Entities/ColorAdjust/ColorTransfer.hpp"

namespace {

void TablesFor1024EntryBase(benchmark::State& state) {
  const auto base = tarnivox::ChannelTables::linear(1024);
  const tarnivox::ColorAdjustment adjustment{4200, 1.2, 1.15, false};
  for (auto _ : state) {
    auto tables = tarnivox::ColorTransfer::tables(0.7f, 1.3f, adjustment, base);
    benchmark::DoNotOptimize(tables);
  }
}
BENCHMARK(TablesFor1024EntryBase)->Unit(benchmark::kMicrosecond);

}  // namespace
