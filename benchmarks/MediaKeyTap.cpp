// The time a brightness key-down spends in the desk's key tap: the event's classification, the
// search for the displays under the pointer and a handler that takes the key. 10,000 key-downs
// (each with its key-up) per run; p50 and p99 of the key-downs are reported as counters (ns).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Platform/MediaKeys/MediaKeyTap.hpp"
#include "System/Desk/DeskFile.hpp"

namespace {

using namespace tarnivox;

constexpr std::string_view kDesk = R"desk({"displays": [
  {"id": 1, "builtIn": true, "main": true, "modes": [{"id": 1, "width": 1512, "height": 982}]},
  {"id": 2, "origin": [1512, 0], "modes": [{"id": 1, "width": 2560, "height": 1440}]},
  {"id": 3, "origin": [4072, 0], "modes": [{"id": 1, "width": 1920, "height": 1080}]}
]})desk";

void BrightnessKeyDowns(benchmark::State& state) {
  DeskState desk(DeskFile::parse(kDesk, "/tmp"));
  DeskKeyboard keyboard(desk);
  MediaKeyTap tap(keyboard);
  std::size_t candidates = 0;
  tap.start([&](const BrightnessKeyPress& press) {
    candidates += press.candidates.size();
    return true;
  });
  constexpr int keyDowns = 10'000;
  std::vector<double> times;
  times.reserve(keyDowns);
  for (auto _ : state) {
    times.clear();
    for (int i = 0; i < keyDowns; ++i) {
      const Point at{(i % 3) * 2000.0 + 10, 10};
      const auto start = std::chrono::steady_clock::now();
      const bool passed = keyboard.postSystemDefined(MediaKeyTap::auxiliaryControlButtons, 0x020A00, 0, at);
      times.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
      benchmark::DoNotOptimize(passed);
      keyboard.postSystemDefined(MediaKeyTap::auxiliaryControlButtons, 0x020B00, 0, at);
    }
  }
  std::sort(times.begin(), times.end());
  state.counters["p50_ns"] = times[times.size() / 2];
  state.counters["p99_ns"] = times[times.size() * 99 / 100];
  state.SetItemsProcessed(state.iterations() * keyDowns);
  benchmark::DoNotOptimize(candidates);
}
BENCHMARK(BrightnessKeyDowns)->Unit(benchmark::kMillisecond);

}  // namespace
