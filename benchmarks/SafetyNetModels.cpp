// The display-change pass of the four models whose changes are confirmed or undone after a
// crash (connection, signal format, HDR, rotation), as the fan-out runs it after every display
// change: 8 displays, each offering 300 signal colour modes, over in-memory services that answer
// at once, so that what is measured is the models' own work (sorting the modes, the maps, the
// bookkeeping of turned-off and HDR displays).
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/ForceHDR/HDRModel.hpp"
#include "Features/RotateDisplay/RotationModel.hpp"
#include "Features/SignalFormat/SignalFormatModel.hpp"

namespace {

using namespace tarnivox;

constexpr int kDisplays = 8;
constexpr int kModes = 300;

class Services : public DisplayConnectionService, public HDRModeService, public DisplayRotationService,
                 public SignalFormatService {
 public:
  Services() {
    for (int i = 0; i < kModes; ++i)
      modes.push_back({static_cast<std::uint32_t>(6 + i % 7), static_cast<std::uint32_t>(i % 2),
                       static_cast<std::uint32_t>(i % 3 == 0 ? 2 : 0), static_cast<std::uint32_t>(i % 5)});
  }
  bool isSupported() const override { return true; }
  void setEnabled(bool, DisplayID) override {}
  DisplayID mainDisplay() const override { return 1; }
  bool supportsHDR(DisplayID) const override { return true; }
  bool isHDREnabled(DisplayID display) const override { return display % 2 == 0; }
  void setHDR(bool, DisplayID) override {}
  bool isSupported(DisplayID display) const override { return display != 1; }
  std::int64_t rotation(DisplayID) const override { return 0; }
  void setRotation(std::int64_t, DisplayID) override {}
  std::vector<DisplayColorMode> colorModes(DisplayID) const override { return modes; }
  std::optional<DisplayColorMode> currentColorMode(DisplayID) const override { return modes.front(); }
  void setColorMode(const DisplayColorMode&, DisplayID) override {}
  std::optional<Underscan> underscan(DisplayID) const override { return Underscan{1, {0, 1}}; }
  void setUnderscan(double, DisplayID) override {}

  std::vector<DisplayColorMode> modes;
};

void DisplayChangePass(benchmark::State& state) {
  Services services;
  MemorySettingsStore defaults;
  VirtualClock clock;
  ConnectionModel connection(services, defaults, clock);
  SignalFormatModel signal(services, clock);
  HDRModel hdr(services, defaults);
  RotationModel rotation(services, clock);
  std::vector<DisplayID> ids;
  std::vector<DisplayPlacement> placements;
  for (DisplayID id = 1; id <= kDisplays; ++id) {
    ids.push_back(id);
    DisplayPlacement placement;
    placement.id = id;
    placement.hardwareKey = "4268-16816-" + std::to_string(id);
    placement.isBuiltIn = id == 1;
    placements.push_back(placement);
  }
  const auto hardwareKey = [](DisplayID id) { return "4268-16816-" + std::to_string(id); };
  for (auto _ : state) {
    rotation.displaysChanged(ids);
    signal.displaysChanged(ids, hardwareKey);
    connection.displaysChanged(placements);
    hdr.displaysChanged(ids, hardwareKey);
    benchmark::DoNotOptimize(signal.colorModes(kDisplays).size());
  }
}
BENCHMARK(DisplayChangePass);

}  // namespace
