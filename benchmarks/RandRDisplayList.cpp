// The display list from RandR on an Xorg of its own with the dummy driver (skipped when Xorg or
// the driver is missing):
// - DisplayListRefresh: one full reading with sixteen outputs on, as a settled change costs: the
//   screen's resources, every output (with its EDID) and CRTC, in two round trips, made into
//   displays; and the placements, as the arrangement asks for them.
// - ChangeStormAgainstOneChange: what the application's main thread spends on changes another
//   program makes to one of four outputs (its notices taken in, read, and the fan-out's questions
//   about every display answered), for a storm of 200 mode switches side by side with one switch,
//   alternating; the counters give the medians of both, their ratio, and the fan-outs of a storm.
//   The main thread's CPU time is what counts: the settling wait between the storm and its one
//   fan-out costs none.
// - Question: one question the fan-out asks, with four outputs on and nothing changing, beside
//   a full reading (argument 4), the anchor.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QCoroTask>

#include <time.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Linux/RandR/RandRChange.hpp"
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

// A server with DUMMY0 to DUMMY<outputs - 1> on side by side; `why` says why not.
std::unique_ptr<testing::XorgDummyServer> serverWith(int outputs, std::string& why) {
  application();
  auto server = std::make_unique<testing::XorgDummyServer>();
  if (!server->isRunning()) {
    why = server->whyNotRunning();
    return nullptr;
  }
  for (int i = 1; i < outputs; ++i) {
    if (!server->enableOutput(QString("DUMMY%1").arg(i), 1024, 768, i * 1024, 0)) {
      why = "the dummy driver did not enable " + std::to_string(outputs) + " outputs";
      return nullptr;
    }
  }
  server->xrandr({});  // the server reads its outputs afresh
  return server;
}

// Arguments: what is refreshed (0: the display list, 1: the placements).
void DisplayListRefresh(benchmark::State& state) {
  std::string why;
  const auto server = serverWith(16, why);
  auto world = server ? RandRDisplays::open(server->display(), false, &why) : std::nullopt;
  if (!world) {
    state.SkipWithError(why.c_str());
    return;
  }
  std::size_t listed = 0;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      const auto screen = world->repository->read();
      const auto displays = screen ? world->repository->displays(*screen) : std::vector<Display>{};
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

// The questions the display-change fan-out asks about every display, once per change event,
// until `stop` is set and one more event comes.
struct FanOut {
  int count = 0;
  bool stop = false;
};
QCoro::Task<void> fanOut(EventStream<std::monostate> changes, RandRDisplayRepository* repository,
                         std::shared_ptr<FanOut> fan) {
  while (true) {
    co_await changes.next();
    if (fan->stop) co_return;
    ++fan->count;
    for (const auto& display : repository->displays()) {
      benchmark::DoNotOptimize(repository->hardwareKey(display.id()));
      benchmark::DoNotOptimize(repository->panelPixels(display.id()));
      benchmark::DoNotOptimize(repository->modes(display.id()));
    }
  }
}

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Another program's changes: a connection of its own that switches DUMMY1 between two modes.
class OtherProgram {
 public:
  explicit OtherProgram(const std::string& display) : connection_(display) {}
  bool isUsable() const { return connection_.isUsable(); }
  // Switches DUMMY1 `times` times; false when a switch was refused.
  bool switchModes(int times) {
    for (int i = 0; i < times; ++i) {
      const auto state = RandRState::read(connection_);
      if (!state) return false;
      const auto output = std::find_if(state->outputs.begin(), state->outputs.end(),
                                       [](const RandROutput& o) { return o.name == "DUMMY1"; });
      const auto* crtc = output != state->outputs.end() ? state->crtc(output->crtc) : nullptr;
      if (!crtc || output->modes.size() < 2) return false;
      const auto next = std::find_if(output->modes.begin(), output->modes.end(), [&](std::uint32_t mode) {
        const auto* known = state->mode(mode);
        return mode != crtc->mode && known && (known->width == 1024 || known->width == 800);
      });
      if (next == output->modes.end()) return false;
      auto layout = RandRLayout::of(*state);
      layout.crtcs[crtc->id] = RandRLayout::setting(*state, *next, crtc->x, crtc->y, crtc->rotation, crtc->outputs);
      if (applyChange(connection_, *state, layout)) return false;
    }
    return true;
  }

 private:
  RandRConnection connection_;
};

// Takes in what the server has sent and waits, on the event loop, for the fan-out that follows.
bool waitForFanOut(RandRDisplays& world, const FanOut& fan, int before) {
  world.connection->sync();
  QDeadlineTimer deadline(30'000);
  // Asleep until something comes: the settling timer ends the wait at the latest.
  while (fan.count == before && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return fan.count > before;
}

void ChangeStormAgainstOneChange(benchmark::State& state) {
  constexpr int stormSize = 200;
  std::string why;
  const auto server = serverWith(4, why);
  if (server && !server->defineMode(800, 600)) why = "no 800x600 mode";
  if (server && why.empty() && !server->xrandr({"--addmode", "DUMMY1", "800x600"})) why = "no 800x600 on DUMMY1";
  auto world = server && why.empty() ? RandRDisplays::open(server->display(), false, &why) : std::nullopt;
  std::optional<OtherProgram> other;
  if (world) other.emplace(server->display());
  if (!world || !other->isUsable()) {
    state.SkipWithError(why.empty() ? "no second connection" : why.c_str());
    return;
  }
  auto fan = std::make_shared<FanOut>();
  (void)fanOut(world->repository->changes(), world->repository.get(), fan);
  // Whatever the server still tells of its setting up settles first.
  world->connection->sync();
  for (QDeadlineTimer quiet(1'000); !quiet.hasExpired();) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

  std::vector<double> one, storm, fanOuts;
  for (auto _ : state) {
    for (const int size : {1, stormSize}) {
      if (!other->switchModes(size)) {
        state.SkipWithError("a mode switch was refused");
        break;
      }
      const int before = fan->count;
      const double began = threadSeconds();
      if (!waitForFanOut(*world, *fan, before)) {
        state.SkipWithError("no change event came");
        break;
      }
      const double spent = threadSeconds() - began;
      (size == 1 ? one : storm).push_back(spent);
      if (size == stormSize) {
        fanOuts.push_back(fan->count - before);
        state.SetIterationTime(spent);
      }
    }
  }
  fan->stop = true;
  world->repository->announceChange();
  state.counters["oneChangeMs"] = median(one) * 1e3;
  state.counters["stormMs"] = median(storm) * 1e3;
  state.counters["stormPerOneChange"] = median(one) > 0 ? median(storm) / median(one) : 0;
  state.counters["fanOutsPerStorm"] = median(fanOuts);
}
BENCHMARK(ChangeStormAgainstOneChange)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Arguments: the question (0: hardwareKey, 1: panelPixels, 2: modes, 3: displays, 4: a full
// reading, the anchor).
void Question(benchmark::State& state) {
  std::string why;
  const auto server = serverWith(4, why);
  auto world = server ? RandRDisplays::open(server->display(), false, &why) : std::nullopt;
  if (!world) {
    state.SkipWithError(why.c_str());
    return;
  }
  const auto displays = world->repository->displays();
  if (displays.size() != 4) {
    state.SkipWithError("not four displays");
    return;
  }
  const auto id = displays[1].id();
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0:
        benchmark::DoNotOptimize(world->repository->hardwareKey(id));
        break;
      case 1:
        benchmark::DoNotOptimize(world->repository->panelPixels(id));
        break;
      case 2:
        benchmark::DoNotOptimize(world->repository->modes(id));
        break;
      case 3:
        benchmark::DoNotOptimize(world->repository->displays());
        break;
      default:
        benchmark::DoNotOptimize(world->repository->read());
        break;
    }
  }
}
BENCHMARK(Question)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
