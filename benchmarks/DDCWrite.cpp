// The real time the DDC/CI transport adds to one set-VCP above the protocol's own waits: a
// simulated monitor on a bus without delay, the 50 ms pause after the write on a virtual clock.
#include <benchmark/benchmark.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/DDC/IOAVServiceDDC.hpp"
#include "System/Desk/DeskFile.hpp"

namespace {

using namespace tarnivox;
using namespace std::chrono_literals;

constexpr std::string_view kDesk = R"desk({"displays": [
  {"id": 1, "builtIn": true, "vendor": 1552, "model": 41010},
  {"id": 2, "vendor": 4268, "model": 200, "serial": 22, "ddc": {"vcp": {"10": [30, 100]}}}
]})desk";

QCoro::Task<void> discover(IOAVServiceDDC& ddc) { (void)co_await ddc.controllableDisplays(); }

void DDCWriteOverhead(benchmark::State& state) {
  VirtualClock clock;
  InPlaceTransferExecutor executor;
  DeskState desk(DeskFile::parse(kDesk, "/tmp"));
  IOAVServiceDDC ddc(desk, clock, executor);
  {
    auto found = discover(ddc);
    clock.advance(1s);
  }
  std::uint16_t value = 0;
  std::int64_t writes = 0;
  for (auto _ : state) {
    auto write = ddc.write(VCPCode::brightness, static_cast<std::uint16_t>(value++ % 101), 2);
    clock.advance(50ms);  // the monitor's pause: virtual, so only our own work is timed
    if (++writes % 4096 == 0) {
      state.PauseTiming();
      desk.clearJournal();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(writes);
}
BENCHMARK(DDCWriteOverhead);

}  // namespace
