// One settle pass as protection and restore run it 1 s and 1.5 s after a display change: the
// drift of 8 protected displays of 300 modes each from their protected modes, rotations and
// positions, and the restore plan of those displays among 24 remembered sets of 8.
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "Entities/Protection/ConfigurationSnapshot.hpp"
#include "Entities/Restore/DisplayProfiles.hpp"

namespace {

using namespace tarnivox;

constexpr int kDisplays = 8;
constexpr int kModes = 300;
constexpr int kProfiles = 24;

std::vector<DisplayMode> modes() {
  std::vector<DisplayMode> list;
  for (int index = 0; index < kModes; ++index) {
    const std::int64_t width = 800 + 16 * (index / 3);
    const std::int64_t height = width * 9 / 16;
    const double rates[] = {60, 50, 120};
    list.push_back({index + 1, width, height, width * 2, height * 2, rates[index % 3], true});
  }
  return list;
}

// Eight displays in a row, each on its `mode`-th mode; the set told apart by `set`.
std::vector<DisplayState> states(int set, int mode, double shift) {
  const auto offered = modes();
  std::vector<DisplayState> list;
  for (int index = 0; index < kDisplays; ++index) {
    DisplayState state;
    const auto& current = offered[static_cast<std::size_t>(mode)];
    state.placement.id = static_cast<DisplayID>(index + 1);
    state.placement.hardwareKey = "4268-" + std::to_string(100 + index) + "-" + std::to_string(set);
    state.placement.name = state.placement.systemName = "Monitor " + std::to_string(index);
    state.placement.isMain = index == 0;
    state.placement.frame = Rect(index * 4000.0 + shift * index, 0, double(current.width), double(current.height));
    state.mode = current;
    state.modes = offered;
    list.push_back(std::move(state));
  }
  return list;
}

void BM_ProtectionDrift(benchmark::State& state) {
  const auto protectedStates = states(0, 10, 0);
  std::set<std::string> keys;
  for (const auto& display : protectedStates) keys.insert(display.key());
  const auto saved = ConfigurationSnapshot::capture(protectedStates, keys, keys, {});
  const auto drifted = states(0, 200, 7);
  for (auto _ : state) benchmark::DoNotOptimize(ConfigurationSnapshot::drift(drifted, saved));
}
BENCHMARK(BM_ProtectionDrift);

void BM_RestorePlan(benchmark::State& state) {
  DisplayProfiles profiles;
  for (int set = 0; set < kProfiles; ++set) profiles.capture(states(set, 10, 0));
  const auto live = states(kProfiles - 1, 200, 7);
  for (auto _ : state) benchmark::DoNotOptimize(profiles.plan(live, {}));
}
BENCHMARK(BM_RestorePlan);

}  // namespace
