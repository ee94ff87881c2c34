// What the DDC/CI transport's Linux path adds to one transfer above the protocol's own pauses:
// the connector's I2C device (a test device that hands the bytes to a simulated monitor on a bus
// without delay) behind the I2C bus's framing, lock and error mapping, the transport's chain and
// frames on a virtual clock. The pauses (40 ms before a reply is read, the monitor's 50 ms rest
// after it and after a write) pass on that clock, so only our own work is timed; the counter
// overhead_percent is that work as a share of the pauses it sits between, which must stay far
// below 1 %.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Linux/DDC/DeskI2CDevices.hpp"
#include "Linux/DDC/I2CDevBus.hpp"
#include "Platform/DDC/IOAVServiceDDC.hpp"
#include "System/Desk/DeskFile.hpp"

namespace {

using namespace tarnivox;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr std::string_view kDesk = R"desk({"displays": [
  {"id": 1, "builtIn": true, "vendor": 1552, "model": 41010},
  {"id": 2, "vendor": 4268, "model": 200, "serial": 22, "ddc": {"vcp": {"10": [30, 100]}}}
]})desk";

// A sysfs folder with one connected DisplayPort connector whose DDC lines are i2c-5.
fs::path sysfsWithOneMonitor() {
  std::string pattern = (fs::temp_directory_path() / "bench-i2c-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  const fs::path root = pattern;
  const auto connector = root / "devices" / "card0" / "card0-DP-1";
  fs::create_directories(connector);
  fs::create_directories(root / "devices" / "i2c-5");
  fs::create_directories(root / "class" / "drm");
  std::ofstream(connector / "status") << "connected\n";
  std::ofstream(connector / "enabled") << "enabled\n";
  std::ofstream(connector / "modes") << "2560x1440\n";
  fs::create_directory_symlink("../../i2c-5", connector / "ddc");
  fs::create_directory_symlink("../../devices/card0/card0-DP-1", root / "class" / "drm" / "card0-DP-1");
  return root;
}

struct Bench {
  Bench() : root(sysfsWithOneMonitor()), desk(DeskFile::parse(kDesk, "/tmp")) {
    devices = std::make_shared<DeskI2CDevices>(desk, clock);
    devices->attach(root / "dev" / "i2c-5", 2);
    bus = std::make_shared<I2CDevBus>(root, root / "dev", devices, [] {
      return std::vector<I2CDevBus::ExternalDisplay>{{2, {}, "DP-1"}};
    });
    ddc = std::make_unique<IOAVServiceDDC>(bus, clock, executor);
    auto found = discover();
    clock.advance(1s);
  }
  ~Bench() {
    std::error_code error;
    fs::remove_all(root, error);
  }
  QCoro::Task<void> discover() { (void)co_await ddc->controllableDisplays(); }
  void tidy(benchmark::State& state, std::int64_t done) {
    if (done % 4096 != 0) return;
    state.PauseTiming();
    desk.clearJournal();
    devices->clearWire();
    state.ResumeTiming();
  }

  fs::path root;
  VirtualClock clock;
  InPlaceTransferExecutor executor;
  DeskState desk;
  std::shared_ptr<DeskI2CDevices> devices;
  std::shared_ptr<I2CDevBus> bus;
  std::unique_ptr<IOAVServiceDDC> ddc;
};

// The real time since `start`, as a percentage of `pause` once per iteration.
double overheadPercent(std::chrono::steady_clock::time_point start, std::int64_t iterations, Duration pause) {
  const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double pauses = static_cast<double>(iterations) * std::chrono::duration<double>(pause).count();
  return iterations > 0 ? 100.0 * spent / pauses : 0.0;
}

// A get-VCP: the request, 40 ms, the reply; the monitor then rests 50 ms before the next one.
void I2CDevGetVCP(benchmark::State& state) {
  Bench bench;
  std::int64_t reads = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto read = bench.ddc->read(VCPCode::brightness, 2);
    bench.clock.advance(90ms);
    bench.tidy(state, ++reads);
  }
  state.counters["overhead_percent"] = overheadPercent(start, reads, 90ms);
}
BENCHMARK(I2CDevGetVCP)->UseRealTime();

// A set-VCP: the request, then the monitor's 50 ms pause.
void I2CDevSetVCP(benchmark::State& state) {
  Bench bench;
  std::uint16_t value = 0;
  std::int64_t writes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto write = bench.ddc->write(VCPCode::brightness, static_cast<std::uint16_t>(value++ % 101), 2);
    bench.clock.advance(50ms);
    bench.tidy(state, ++writes);
  }
  state.counters["overhead_percent"] = overheadPercent(start, writes, 50ms);
}
BENCHMARK(I2CDevSetVCP)->UseRealTime();

}  // namespace
