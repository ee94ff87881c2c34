// Building the support report: eight displays of 300 modes each over the simulated desk's
// registry and display server, every display read afresh as the export does.
#include <benchmark/benchmark.h>

#include <string>

#include "Entities/Common/Base64.hpp"
#include "Features/DisplayInfo/DisplayInfoModel.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/Display/IORegistryDisplayInfo.hpp"
#include "System/Desk/DeskFile.hpp"

namespace {

using namespace tarnivox;

constexpr int kDisplays = 8;
constexpr int kModes = 300;

std::string deskText() {
  // One EDID, taken from display 2 of the built-in desk, is encoded once and shared by all eight
  // displays; only id, model, serial, main flag and origin tell them apart.
  const auto edid = base64Encode(DeskFile::builtIn("/tmp").display(2)->edid);
  std::string displays;
  for (int display = 1; display <= kDisplays; ++display) {
    std::string modes;
    for (int mode = 0; mode < kModes; ++mode) {
      // Three modes in a row share a size, one for each rate: modes 0 to 2 are 640 × 360 at 60, 75
      // and 120, and mode 299 is 1432 × 805 at 120, the height rounded down.
      const int width = 640 + 8 * (mode / 3);
      const int rates[] = {60, 75, 120};
      modes += (mode ? "," : "") + std::string(R"({"id": )") + std::to_string(mode + 1) +
               R"(, "width": )" + std::to_string(width) + R"(, "height": )" + std::to_string(width * 9 / 16) +
               R"(, "refreshRate": )" + std::to_string(rates[mode % 3]) + "}";
    }
    // Origins lie 4000 apart, more than the widest mode (1432), so no two displays overlap;
    // display 8 starts at 28000.
    displays += (display > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(display) +
                R"(, "vendor": 4268, "model": )" + std::to_string(200 + display) + R"(, "serial": )" +
                std::to_string(display) + R"(, "main": )" + (display == 1 ? "true" : "false") +
                R"(, "origin": [)" + std::to_string(4000 * (display - 1)) + R"(, 0], "edid": ")" + edid +
                R"(", "modes": [)" + modes + "]}";
  }
  return R"({"displays": [)" + displays + "]}";
}

void BM_ReportOfEightDisplays(benchmark::State& state) {
  // Building and parsing the desk text stays ahead of the loop, so only the report itself is
  // timed.
  DeskState desk(DeskFile::parse(deskText(), "/tmp"));
  IORegistryDisplayInfo info(desk);
  CGDisplayRepository repository(desk);
  DisplayInfoModel model(info, repository, {"0.1.0", "1", "Linux", "6.1.0"});
  std::size_t length = 0;
  for (auto _ : state) {
    const auto report = model.report();
    length = report.size();
    benchmark::DoNotOptimize(report.data());
  }
  // A plain counter, not a rate: the size of the last report built.
  state.counters["bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_ReportOfEightDisplays)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The reads the report makes, one kind at a time over the eight displays: hardware facts, link,
// modes, hardware key, the display list.
void BM_ReportReads(benchmark::State& state) {
  DeskState desk(DeskFile::parse(deskText(), "/tmp"));
  IORegistryDisplayInfo info(desk);
  CGDisplayRepository repository(desk);
  const char* labels[] = {"info", "link", "modes", "hardware key", "display list"};
  // The argument indexes the labels and picks the read below, so labels, conditions and the
  // registered range must change together.
  state.SetLabel(labels[state.range(0)]);
  for (auto _ : state) {
    // Ids run from 1, as deskText() numbers them; one iteration's time covers eight calls, not
    // one.
    for (int d = 1; d <= kDisplays; ++d) {
      const auto display = static_cast<DisplayID>(d);
      if (state.range(0) == 0) benchmark::DoNotOptimize(info.info(display));
      if (state.range(0) == 1) benchmark::DoNotOptimize(info.link(display));
      if (state.range(0) == 2) benchmark::DoNotOptimize(repository.modes(display));
      if (state.range(0) == 3) benchmark::DoNotOptimize(repository.hardwareKey(display));
    }
    // Asked once per iteration, outside the loop over displays, because one call returns the whole
    // list.
    if (state.range(0) == 4) benchmark::DoNotOptimize(repository.displays());
  }
}
// Both ends of the range are included, which gives five runs.
BENCHMARK(BM_ReportReads)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
