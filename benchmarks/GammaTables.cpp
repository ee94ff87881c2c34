// Building and writing the gamma tables of four displays, as one change of software brightness,
// colour or lift does for every display it touches. One frame at 120 Hz is 8.3 ms; this should
// stay far below it.
#include <benchmark/benchmark.h>

#include "Platform/Brightness/GammaDimmingService.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "System/Desk/DeskFile.hpp"

namespace {

using namespace tarnivox;

// Four monitors with the most common table capacity (256) or a large one.
std::string deskText(int capacity) {
  std::string displays;
  for (int index = 1; index <= 4; ++index) {
    if (!displays.empty()) displays += ",";
    displays += R"({"id": )" + std::to_string(index) + R"(, "vendor": 4268, "model": 41251, "serial": )" +
                std::to_string(index) + R"(, "origin": [)" + std::to_string(index * 1920) +
                R"(, 0], "screenName": "Monitor", "gamma": {"capacity": )" + std::to_string(capacity) +
                R"(}, "modes": [{"id": 1, "width": 1920, "height": 1080}]})";
  }
  return R"({"displays": [)" + displays + "]}";
}

struct Fixture {
  explicit Fixture(int capacity) : desk(DeskFile::parse(deskText(capacity), "/tmp")) {}
  DeskState desk;
  CGDisplayRepository repository{desk};
  MemorySettingsStore defaults;
  WindowServer windows{desk};
  GammaDimmingService service{repository, defaults, desk, windows};
};

// A colour adjustment of all four displays: each table built from its base and written.
void FourDisplaysColor(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  double kelvin = 3000;
  for (auto _ : state) {
    kelvin = kelvin > 6000 ? 3000 : kelvin + 10;
    std::map<DisplayID, ColorAdjustment> adjustments;
    for (DisplayID display = 1; display <= 4; ++display) adjustments[display] = ColorAdjustment{kelvin, 1.2, 1.1, false};
    fixture.service.setColorAdjustments(adjustments);
    state.PauseTiming();
    fixture.desk.clearJournal();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(FourDisplaysColor)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

// A software level on each of the four displays, remembered in the settings as it goes.
void FourDisplaysSoftwareLevel(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  float level = 0.2f;
  for (auto _ : state) {
    level = level > 0.9f ? 0.2f : level + 0.01f;
    for (DisplayID display = 1; display <= 4; ++display) fixture.service.setBrightness(Brightness(level), display);
    state.PauseTiming();
    fixture.desk.clearJournal();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(FourDisplaysSoftwareLevel)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace
