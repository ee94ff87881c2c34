// A studio start on the desk, from start() to running, without the settle wait (the virtual
// clock jumps over it): the plan, the tile displays, the undo of a remembered arrangement, the
// tiles' modes, the arrangement and the compositor's start. The stop between rounds is not
// timed. Argument: the layout (0 two, 1 three, 2 grid).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Platform/Arrangement/CGDisplayArrangementService.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/VirtualDisplay/CGVirtualDisplayBridge.hpp"
#include "System/Desk/DeskFile.hpp"

namespace {

using namespace tarnivox;

const char* const deskText = R"({"displays": [
  {"id": 1, "builtIn": true, "main": true, "vendor": 1552, "model": 41033, "screenName": "Built-in Retina Display",
   "modes": [{"id": 1, "width": 1512, "height": 982, "pixelWidth": 3024, "pixelHeight": 1964, "refreshRate": 120}]},
  {"id": 2, "vendor": 4268, "model": 16643, "serial": 1111, "screenName": "Wide 49", "origin": [1512, 0],
   "modes": [{"id": 1, "width": 5120, "height": 1440, "refreshRate": 120}]}]})";

// Compositing that starts at once.
class InstantCompositor : public StudioCompositor {
 public:
  bool hasCapturePermission() const override { return true; }
  bool requestCapturePermission() override { return true; }
  bool isRunning() const override { return running_; }
  QCoro::Task<void> start(DisplayID, std::vector<StudioTileSource>, double) override {
    running_ = true;
    co_return;
  }
  void stop() override { running_ = false; }

 private:
  bool running_ = false;
};

class StillDock : public DockService {
 public:
  DockEdge edge() const override { return DockEdge::bottom; }
  void moveToMainDisplay(bool) override {}
};

void StartToRunning(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "bench_StudioStart";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  const StudioLayout layouts[] = {StudioLayout::two, StudioLayout::three, StudioLayout::grid};
  DeskState desk(DeskFile::parse(deskText, "/tmp"));
  CGVirtualDisplayBridge bridge(desk);
  CGDisplayRepository repository(desk);
  CGDisplayArrangementService arrangement(desk, repository);
  InstantCompositor compositor;
  StillDock dock;
  MemorySettingsStore defaults;
  VirtualClock clock;
  const Duration settle = std::chrono::milliseconds(500);
  StudioModel model(bridge, arrangement, repository, compositor, dock, defaults, clock, settle);
  model.setLayout(layouts[state.range(0)]);
  model.displaysChanged(repository.displays());
  for (auto _ : state) {
    auto task = model.start();
    clock.advance(settle);
    if (!model.isRunning()) state.SkipWithError("the studio did not start");
    state.PauseTiming();
    clock.advance(std::chrono::seconds(1));
    model.stop();
    clock.advance(std::chrono::seconds(1));
    desk.waitUntilIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(StartToRunning)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
