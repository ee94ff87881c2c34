// A slider dragged over a display's filter: 120 writes a second for 5 s of the clock, each
// through `set` (the peers, the stored map, the push scheduling). Reports the main thread's time
// per `set`, and how many pushes reached the filter windows and how many writes the store took.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <set>

#include <QCoreApplication>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Entities/Services/VideoFilter/VideoFilterService.hpp"
#include "Features/VideoFilters/VideoFilterModel.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "System/Desk/DeskFile.hpp"

namespace {

using namespace tarnivox;
using namespace std::chrono_literals;

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "bench_VideoFilterSlider";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

class CountingWindows : public VideoFilterService {
 public:
  int pushes = 0;
  bool hasCapturePermission() const override { return true; }
  bool requestCapturePermission() override { return true; }
  void setPasses(std::map<DisplayID, VideoFilterPass>) override { ++pushes; }
  void cover(std::set<DisplayID>) override {}
  void showArea(DisplayID) override {}
  void closeArea(DisplayID) override {}
  void setAreaPassesClicks(bool, DisplayID) override {}
};

// Arguments: the number of colour-group peers the display shares its filter with.
void SliderDrag(benchmark::State& state) {
  application();
  DeskState desk(DeskFile::builtIn("/tmp"));
  CGDisplayRepository repository(desk);
  MemorySettingsStore defaults;
  int writes = 0;
  QObject::connect(&defaults, &SettingsStore::valueChanged, [&] { ++writes; });
  VirtualClock clock;
  CountingWindows windows;
  // The bakes run where the test runs them: at once, on this thread, outside the timed part.
  std::vector<std::function<void()>> bakes;
  VideoFilterModel model(windows, repository, "/nonexistent/luts", defaults, clock,
                         [&](std::function<void()> work) { bakes.push_back(std::move(work)); });
  std::set<std::string> peers;
  for (int i = 0; i < state.range(0); ++i) peers.insert("peer-" + std::to_string(i));
  model.peers = [&](const std::string&) { return peers; };
  model.displaysChanged({1, 2, 3});
  const Duration interval = std::chrono::nanoseconds(1'000'000'000 / 120);
  std::int64_t sets = 0;
  VideoFilter filter;
  for (auto _ : state) {
    for (int event = 0; event < 120 * 5; ++event) {
      filter.contrast = 0.5 + (event % 150) * 0.01;
      model.set(filter, 2);
      ++sets;
      state.PauseTiming();
      clock.advance(interval);
      for (auto& bake : bakes) bake();
      bakes.clear();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      state.ResumeTiming();
    }
  }
  state.counters["set"] = benchmark::Counter(double(sets), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["pushes/5s"] = double(windows.pushes) / double(state.iterations());
  state.counters["writes/5s"] = double(writes) / double(state.iterations());
}
BENCHMARK(SliderDrag)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
