// A full refresh of the display list from RandR with sixteen outputs on, as the display list
// model does at every display change: the screen's resources, every output (with its EDID) and
// CRTC, in two round trips, made into displays. Runs on an Xorg of its own with the dummy driver;
// skipped when Xorg or the driver is missing. One frame is 16 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "Linux/RandR/RandRDisplays.hpp"
#include "Support/XorgDummyServer.hpp"

namespace {

using namespace tarnivox;

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "bench_RandRDisplayList";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Arguments: what is refreshed (0: the display list, 1: the placements).
void DisplayListRefresh(benchmark::State& state) {
  application();
  testing::XorgDummyServer server;
  if (!server.isRunning()) {
    state.SkipWithError(server.whyNotRunning().c_str());
    return;
  }
  for (int i = 1; i < 16; ++i) {
    if (!server.enableOutput(QString("DUMMY%1").arg(i), 1024, 768, i * 1024, 0)) {
      state.SkipWithError("the dummy driver did not enable sixteen outputs");
      return;
    }
  }
  server.xrandr({});  // the server reads its outputs afresh
  auto world = RandRDisplays::open(server.display(), false);
  if (!world) {
    state.SkipWithError("no RandR 1.5 on the server");
    return;
  }
  std::size_t listed = 0;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      const auto displays = world->repository->displays();
      listed = displays.size();
      benchmark::DoNotOptimize(displays.data());
    } else {
      const auto placements = world->arrangement->placements();
      listed = placements.size();
      benchmark::DoNotOptimize(placements.data());
    }
  }
  state.counters["displays"] = double(listed);
}
BENCHMARK(DisplayListRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
