// Pushing gamma tables to four CRTCs of a real X server (Xorg with the dummy driver, started
// here), as a brightness or colour slider does once a frame: each display's table fitted to its
// CRTC's size, the ramps read back to notice another program, and set. One frame at 60 Hz is
// 16.7 ms; this should stay far inside it. Skipped when Xorg or its dummy driver is missing.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <optional>
#include <string>

#include "Linux/X11Gamma/X11GammaTables.hpp"
#include "Platform/Brightness/GammaDimmingService.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/TempDir.hpp"
#include "Support/XorgDummyServer.hpp"

namespace {

using namespace tarnivox;

std::optional<std::string> outputOf(DisplayID display) {
  if (display < 1 || display > 4) return std::nullopt;
  return "DUMMY" + std::to_string(display - 1);
}

// The server with DUMMY0 to DUMMY3 side by side, started once for every benchmark here.
struct Server {
  Server() {
    if (!xorg.isRunning()) {
      why = xorg.whyNotRunning();
      return;
    }
    for (int output = 1; output < 4; ++output)
      if (!xorg.enableOutput(QString("DUMMY%1").arg(output), 1280, 720, output * 1280, 0))
        why = "DUMMY" + std::to_string(output) + " could not be enabled";
  }
  static Server& shared() {
    static int argc = 1;
    static char name[] = "bench_X11GammaPush";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static Server server;
    return server;
  }
  std::shared_ptr<X11GammaTables> tables() {
    auto connection = RandRGammaConnection::open(xorg.display(), &why);
    return connection ? std::make_shared<X11GammaTables>(std::move(connection), folder.path().toStdString(), outputOf)
                      : nullptr;
  }

  testing::XorgDummyServer xorg;
  testing::TempDir folder;
  std::string why;
};

ChannelTables scaled(int entries, float factor) {
  auto tables = ChannelTables::linear(entries);
  for (auto* channel : {&tables.red, &tables.green, &tables.blue})
    for (float& value : *channel) value *= factor;
  return tables;
}

// Tables of `range(0)` entries to each of the four CRTCs.
void FourCrtcsTables(benchmark::State& state) {
  auto& server = Server::shared();
  auto tables = server.why.empty() ? server.tables() : nullptr;
  if (!tables) {
    state.SkipWithError(("no X server: " + server.why).c_str());
    return;
  }
  const int entries = static_cast<int>(state.range(0));
  float factor = 0.2f;
  for (auto _ : state) {
    factor = factor > 0.9f ? 0.2f : factor + 0.01f;
    const auto table = scaled(entries, factor);
    for (DisplayID display = 1; display <= 4; ++display)
      if (tables->setTables(display, table) != 0) state.SkipWithError("a CRTC refused its table");
  }
  tables->restoreAll();
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(FourCrtcsTables)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

// A colour adjustment of the four displays through the gamma dimming service: each table folded
// from its base and pushed.
void FourDisplaysColorThroughTheService(benchmark::State& state) {
  auto& server = Server::shared();
  auto tables = server.why.empty() ? server.tables() : nullptr;
  if (!tables) {
    state.SkipWithError(("no X server: " + server.why).c_str());
    return;
  }
  testing::FakeDisplayRepository repository;
  for (DisplayID id = 1; id <= 4; ++id)
    repository.displayList.emplace_back(id, "Dummy", false, std::nullopt, false, std::nullopt, false, false);
  MemorySettingsStore defaults;
  DeskState desk{Desk{}};
  WindowServer windows{desk};
  GammaDimmingService service(repository, defaults, tables, windows);
  double kelvin = 3000;
  for (auto _ : state) {
    kelvin = kelvin > 6000 ? 3000 : kelvin + 10;
    std::map<DisplayID, ColorAdjustment> adjustments;
    for (DisplayID display = 1; display <= 4; ++display) adjustments[display] = ColorAdjustment{kelvin, 1.2, 1.1, false};
    service.setColorAdjustments(adjustments);
  }
  service.restore();
  tables->restoreAll();
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(FourDisplaysColorThroughTheService)->Unit(benchmark::kMicrosecond);

}  // namespace
