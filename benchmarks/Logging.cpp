// What a log call costs on hot paths (per-frame capture misses, DDC reads), with nobody
// listening and with the in-process store attached.
#include <benchmark/benchmark.h>

#include <memory>

#include "Entities/Common/LogStore.hpp"

namespace {

void LogWithoutSinks(benchmark::State& state) {
  const tarnivox::Logger log{"Capture"};
  int frame = 0;
  for (auto _ : state) log.debug("Dropped frame {} of display {}", ++frame, 1);
}
BENCHMARK(LogWithoutSinks);

void LogIntoStore(benchmark::State& state) {
  const tarnivox::ScopedLogSink store(std::make_shared<tarnivox::LogStore>(10'000));
  const tarnivox::Logger log{"DDC"};
  int read = 0;
  for (auto _ : state) log.debug("Read of VCP {} failed", ++read);
}
BENCHMARK(LogIntoStore);

}  // namespace
