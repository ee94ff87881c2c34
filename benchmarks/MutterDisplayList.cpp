// The display list of a GNOME Wayland session on a headless Mutter of its own with three virtual
// monitors and one change applied (the second at scale 2); skipped when mutter is missing.
// - RefreshAgainstRoundTrip: one refresh of the list as a settled MonitorsChanged costs
//   (GetCurrentState and ApplyMonitorsConfigAllowed asked, the reply read into plain values, the
//   displays and the placements made from it), side by side with the bare D-Bus round trip of
//   GetCurrentState over the same connection (a QtDBus call, as `gdbus call` makes it without
//   its process start), alternating. The counters give the medians of both and their ratio; the
//   goal is a refresh within the round trip plus 1 ms (`excess_ms` at most 1).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include <time.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Entities/Services/Time/SystemClock.hpp"
#include "Linux/Mutter/MutterDisplays.hpp"
#include "Support/HeadlessMutter.hpp"

namespace {

using namespace tarnivox;

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "bench_MutterDisplayList";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

double nowSeconds() {
  timespec time{};
  clock_gettime(CLOCK_MONOTONIC, &time);
  return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

double median(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::nth_element(samples.begin(), samples.begin() + std::ptrdiff_t(samples.size() / 2), samples.end());
  return samples[samples.size() / 2];
}

void RefreshAgainstRoundTrip(benchmark::State& state) {
  application();
  testing::HeadlessMutter mutter;
  if (!mutter.isRunning()) {
    state.SkipWithError(mutter.whyNotRunning().c_str());
    return;
  }
  const auto start = mutter.readBack();
  if (!start || !mutter.applyConfig(start->serial, 1,
                                    "[(0, 0, 1.0, 0, true, [('Meta-0', '1920x1080@60.000', @a{sv} {})]),"
                                    " (1920, 0, 2.0, 0, false, [('Meta-1', '1920x1080@60.000', @a{sv} {})]),"
                                    " (3840, 0, 1.0, 0, false, [('Meta-2', '1280x1024@60.000', @a{sv} {})])]")
                     .ok) {
    state.SkipWithError("mutter did not take the change");
    return;
  }
  auto bus = QDBusConnection::connectToBus(mutter.busAddress(), "bench-mutter");
  SystemClock clock;
  auto world = MutterDisplays::open(bus, {}, clock);
  if (!world) {
    state.SkipWithError("Mutter's display state did not read");
    return;
  }
  const auto bare = QDBusMessage::createMethodCall(MutterDisplayConfig::service, MutterDisplayConfig::path,
                                                   MutterDisplayConfig::interface, "GetCurrentState");
  std::vector<double> refreshes, roundTrips;
  std::size_t listed = 0;
  for (auto _ : state) {
    const double before = nowSeconds();
    world->config->readNow();
    const auto displays = world->repository->displays();
    const auto placements = world->arrangement->placements();
    const double between = nowSeconds();
    const auto reply = bus.call(bare, QDBus::Block, MutterDisplayConfig::callTimeoutMs);
    const double after = nowSeconds();
    benchmark::DoNotOptimize(reply.arguments().size());
    listed = displays.size() + placements.size();
    refreshes.push_back(between - before);
    roundTrips.push_back(after - between);
    state.SetIterationTime(between - before);
  }
  const double refresh = median(refreshes), roundTrip = median(roundTrips);
  state.counters["refresh_us"] = refresh * 1e6;
  state.counters["round_trip_us"] = roundTrip * 1e6;
  state.counters["ratio"] = roundTrip > 0 ? refresh / roundTrip : 0;
  state.counters["excess_ms"] = (refresh - roundTrip) * 1e3;
  state.counters["listed"] = double(listed);
  world.reset();
  QDBusConnection::disconnectFromBus("bench-mutter");
}
BENCHMARK(RefreshAgainstRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
