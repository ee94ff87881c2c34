// Following the pointer while a display is dragged on the desk: the arrangement model's
// `dragChanged` over 8 displays (snapping against the 7 others and the alignment guides) at
// every pointer movement, on a path that passes by every neighbour. The arrangement service
// is called only when the drag ends, so the benchmark stops with an error if it is called.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"

namespace {

using namespace tarnivox;

// Two rows of four displays of mixed sizes; counts the calls that change anything.
class InMemoryArrangement : public DisplayArrangementService {
 public:
  int changes = 0;

  std::vector<DisplayPlacement> placements() const override {
    std::vector<DisplayPlacement> list;
    const Size sizes[] = {{1512, 982}, {2560, 1440}, {1920, 1080}, {1920, 1200}};
    for (DisplayID id = 1; id <= 8; ++id) {
      const auto size = sizes[(id - 1) % 4];
      const double x = 2560.0 * ((id - 1) % 4);
      const double y = id <= 4 ? 0 : 1440;
      list.emplace_back(id, "4268-1-" + std::to_string(id), "Display", id == 1, id == 1, Rect(Point{x, y}, size),
                        std::nullopt, std::nullopt, 0, false, std::nullopt);
    }
    return list;
  }
  void apply(const std::map<DisplayID, Point>&, bool) override { ++changes; }
  using DisplayArrangementService::apply;
  void setMirror(DisplayID, std::optional<DisplayID>) override { ++changes; }
};

void BM_DragChangedOverEightDisplays(benchmark::State& state) {
  InMemoryArrangement service;
  MemorySettingsStore defaults;
  VirtualClock clock;
  ArrangementModel model(service, defaults, clock);
  model.reload();
  int step = 0;
  for (auto _ : state) {
    // A loop around the desk in canvas points at scale 0.1: near every neighbour in turn.
    const double angle = (step++ % 360) * 3.14159265358979 / 180;
    model.dragChanged(6, Size{400 * std::cos(angle), 300 * std::sin(angle)}, 0.1);
    benchmark::DoNotOptimize(model.drag());
  }
  if (service.changes != 0) state.SkipWithError("the arrangement service was called during the drag");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DragChangedOverEightDisplays);

}  // namespace
