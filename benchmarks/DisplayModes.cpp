// Listing a display's modes again: the display modes model's refresh for a display of 2,000
// modes (400 point sizes, each at five rates, half of them HiDPI, with every tenth mode listed
// twice), as a display page or a command does after every display change. Over the simulated
// desk's display server, and over the modes alone to show what the grouping itself costs.
// Then what the resolution views work out at every redraw of such a display: the list's
// sections, the scale tiles, the refresh-rate tiles and the chips.
#include <benchmark/benchmark.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchMode/RefreshRatePicker.hpp"
#include "Features/SwitchMode/ResolutionChips.hpp"
#include "Features/SwitchMode/ResolutionList.hpp"
#include "Features/SwitchMode/ResolutionScaleTiles.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "System/Desk/DeskFile.hpp"

namespace {

using namespace tarnivox;

constexpr int kModes = 2000;

std::vector<DisplayMode> manyModes(double firstRate) {
  std::vector<DisplayMode> modes;
  const double rates[] = {firstRate, 120, 100, 60, 50};
  for (int size = 0; static_cast<int>(modes.size()) < kModes; ++size) {
    const std::int64_t width = 640 + 16 * (size / 2);
    const std::int64_t height = width * 9 / 16;
    const bool hiDPI = size % 2 == 0;
    for (const double rate : rates) {
      const auto id = static_cast<std::int32_t>(modes.size() + 1);
      modes.push_back({id, width, height, hiDPI ? width * 2 : width, hiDPI ? height * 2 : height, rate, true});
      if (id % 10 == 0 && static_cast<int>(modes.size()) < kModes) {
        auto twin = modes.back();
        twin.id = id + 100000;
        modes.push_back(twin);
      }
    }
  }
  modes.resize(kModes);
  return modes;
}

std::string deskText(const std::vector<DisplayMode>& modes) {
  std::string list;
  for (const auto& mode : modes) {
    if (!list.empty()) list += ",";
    list += R"({"id": )" + std::to_string(mode.id) + R"(, "width": )" + std::to_string(mode.width) +
            R"(, "height": )" + std::to_string(mode.height) + R"(, "pixelWidth": )" +
            std::to_string(mode.pixelWidth) + R"(, "pixelHeight": )" + std::to_string(mode.pixelHeight) +
            R"(, "refreshRate": )" + std::to_string(mode.refreshRate) + "}";
  }
  return R"({"displays": [{"id": 1, "vendor": 4268, "model": 41251, "serial": 1, "screenName": "Monitor", "modes": [)" +
         list + R"(], "currentMode": 1}]})";
}

// Two lists that differ in one rate, so that every refresh stores a new list of groups.
class AlternatingModes : public DisplayRepository {
 public:
  std::vector<Display> displays() const override { return {}; }
  EventStream<std::monostate> changes() override {
    auto [stream, sender] = EventStream<std::monostate>::make();
    return std::move(stream);
  }
  std::vector<DisplayMode> modes(DisplayID) const override { return lists_[next_++ % 2]; }
  std::string hardwareKey(DisplayID display) const override { return "0-0-" + std::to_string(display); }
  void apply(const DisplayMode&, DisplayID) override {}

 private:
  std::vector<DisplayMode> lists_[2] = {manyModes(144), manyModes(165)};
  mutable unsigned next_ = 0;
};

void refreshAgainAndAgain(benchmark::State& state, DisplayRepository& repository) {
  MemorySettingsStore defaults;
  DisplayModesModel model(repository, defaults);
  for (auto _ : state) {
    model.refresh(1);
    benchmark::DoNotOptimize(model.groups(1).size());
  }
  state.SetItemsProcessed(state.iterations() * kModes);
}

void RefreshOverTheDesk(benchmark::State& state) {
  DeskState desk(DeskFile::parse(deskText(manyModes(144)), "/tmp"));
  CGDisplayRepository repository(desk);
  refreshAgainAndAgain(state, repository);
}
BENCHMARK(RefreshOverTheDesk)->Unit(benchmark::kMicrosecond);

void RefreshTheModesAlone(benchmark::State& state) {
  AlternatingModes repository;
  refreshAgainAndAgain(state, repository);
}
BENCHMARK(RefreshTheModesAlone)->Unit(benchmark::kMicrosecond);

// The groups of the 2,000 modes, the current mode in the middle of them, and a few pins.
struct Redraw {
  std::vector<ResolutionGroup> groups = ResolutionGroup::groups(manyModes(144));
  std::optional<DisplayMode> current = groups[groups.size() / 2].modes.back();
  std::set<std::string> pins = {groups[3].id(), groups[100].id(), groups[150].id()};
};

void ListPerRedraw(benchmark::State& state) {
  const Redraw redraw;
  for (auto _ : state) {
    const auto contents = ResolutionList::contents(redraw.groups, redraw.groups, redraw.current, redraw.pins);
    benchmark::DoNotOptimize(contents.sharp.size() + contents.plain.size());
  }
  state.SetItemsProcessed(state.iterations() * kModes);
}
BENCHMARK(ListPerRedraw)->Unit(benchmark::kMicrosecond);

void TilesPerRedraw(benchmark::State& state) {
  const Redraw redraw;
  for (auto _ : state) {
    const auto steps = ResolutionScaleTiles::steps(redraw.groups, redraw.groups, redraw.current);
    const auto rates = RefreshRatePicker::rates(redraw.groups, redraw.current);
    benchmark::DoNotOptimize(steps.groups.size() + rates.size());
  }
  state.SetItemsProcessed(state.iterations() * kModes);
}
BENCHMARK(TilesPerRedraw)->Unit(benchmark::kMicrosecond);

void ChipsPerRedraw(benchmark::State& state) {
  const Redraw redraw;
  for (auto _ : state) {
    const auto lists = ResolutionChips::lists(redraw.groups, redraw.current, redraw.pins);
    benchmark::DoNotOptimize(lists.shortList.size());
  }
  state.SetItemsProcessed(state.iterations() * kModes);
}
BENCHMARK(ChipsPerRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
