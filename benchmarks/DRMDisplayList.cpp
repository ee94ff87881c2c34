// What `tvx list` asks of the display list without an X server, over a sysfs tree of N DRM
// connectors (a panel on eDP and N−1 lit monitors on DisplayPort): the list, then for every
// display whether it is the panel the backlight dims (as the application's backlight asks the
// list), its hardware key and its modes. The counter "vs 4 connectors" is one listing's time over that of a
// 4-connector tree measured in the same run: a list that grows with the connectors stays near
// N/4, one that reads the tree at every question near (N/4)².
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Entities/Services/Time/SystemClock.hpp"
#include "Linux/DRM/DRMDisplayRepository.hpp"

namespace {

using namespace tarnivox;
namespace fs = std::filesystem;

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "bench_DRMDisplayList";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::trunc) << text; }

// class/drm/card0-<connector> linking to the connector's folder under the GPU, as the kernel has it.
void makeTree(const fs::path& root, int connectors) {
  const auto card = root / "devices" / "pci0000:00" / "0000:00:02.0" / "drm" / "card0";
  fs::create_directories(root / "class" / "drm");
  for (int i = 0; i < connectors; ++i) {
    const std::string name = i == 0 ? "card0-eDP-1" : "card0-DP-" + std::to_string(i);
    const auto folder = card / name;
    fs::create_directories(folder / ("i2c-" + std::to_string(i + 1)));
    write(folder / "status", "connected\n");
    write(folder / "enabled", "enabled\n");
    write(folder / "edid", "");
    write(folder / "modes", "1920x1080\n1280x720\n");
    fs::create_directory_symlink(fs::relative(folder, root / "class" / "drm"), root / "class" / "drm" / name);
  }
}

// One listing as `tvx list` makes it; the number of displays.
std::size_t listing(const DRMDisplayRepository& repository) {
  const auto displays = repository.displays();
  for (const auto& display : displays) {
    benchmark::DoNotOptimize(repository.isBuiltIn(display.id()));
    benchmark::DoNotOptimize(repository.hardwareKey(display.id()));
    benchmark::DoNotOptimize(repository.modes(display.id()));
  }
  return displays.size();
}

using Seconds = std::chrono::duration<double>;

Seconds timeOf(const DRMDisplayRepository& repository, std::size_t& listed) {
  const auto start = std::chrono::steady_clock::now();
  listed = listing(repository);
  return std::chrono::steady_clock::now() - start;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Argument: the number of connectors. Each iteration lists the N-connector tree and then the
// 4-connector one, so the two share the machine's load; the time shown is the N-connector one's,
// the ratio that of the two medians.
void DRMListing(benchmark::State& state) {
  application();
  SystemClock clock;
  QTemporaryDir folder, anchorFolder;
  const int connectors = int(state.range(0));
  makeTree(folder.path().toStdString(), connectors);
  makeTree(anchorFolder.path().toStdString(), 4);
  const DRMDisplayRepository repository(folder.path().toStdString(), clock);
  const DRMDisplayRepository anchor(anchorFolder.path().toStdString(), clock);
  std::vector<double> times, anchorTimes;
  std::size_t listed = 0, anchorListed = 0;
  for (auto _ : state) {
    const auto once = timeOf(repository, listed);
    anchorTimes.push_back(timeOf(anchor, anchorListed).count());
    times.push_back(once.count());
    state.SetIterationTime(once.count());
  }
  state.counters["displays"] = double(listed);
  // Medians: a run preempted on a busy machine moves neither.
  state.counters["vs 4 connectors"] = median(times) / median(anchorTimes);
  state.SetLabel("N-connector listing over a 4-connector one; linear growth is " + std::to_string(connectors / 4) + "x");
}
BENCHMARK(DRMListing)->Arg(4)->Arg(32)->Arg(64)->Arg(128)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
