// The services every world has alike, built once over what a world gives: they stand on the
// world's facilities (its sound output, its displays without brightness), and extra brightness
// lifts a software-dimmed display's gamma at any level where the tables may pass the system's
// white (the desk's), only below full where they end there (an X server's ramps).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Composition/SimulatedDeskFacilities.hpp"
#include "Entities/Brightness/BrightnessBackend.hpp"
#include "Entities/Services/Audio/AudioOutputSource.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/Audio/DefaultAudioOutput.hpp"
#include "Platform/Brightness/CompositeBrightnessService.hpp"
#include "Platform/DDC/TransferExecutor.hpp"
#include "Platform/XDR/BoostService.hpp"
#include "Support/TempDir.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"
#include "System/Keyboard/DeskKeyboard.hpp"
#include "System/Power/PowerSupplyClass.hpp"
#include "System/WindowServer/WindowServer.hpp"
#include "System/Workspace/Workspace.hpp"

namespace tarnivox {
namespace {

// An external monitor of the built-in desk without DDC/CI or extended range: dimmed by gamma.
constexpr DisplayID plainMonitor = 3;

// The built-in desk, whose facilities a test changes before the services are built over them.
struct ServicesDesk {
  testing::TempDir dir;
  DeskState desk{DeskFile::builtIn(dir.path("desk").toStdString())};
  WindowServer windows{desk};
  Workspace workspace{desk};
  PowerSupplyClass power{dir.path("power").toStdString()};
  InPlaceTransferExecutor transfers;
  DeskKeyboard keyboard{desk};
  VirtualClock clock;
  MemorySettingsStore defaults;

  WorldFacilities facilities() {
    return makeSimulatedDeskWorldFacilities(SimulatedDeskWorld{desk, windows, workspace, power, transfers, keyboard},
                                            clock, defaults);
  }
  // The services over `world`, every display probed as after a display change.
  PlatformFacilities services(WorldFacilities world) {
    PlatformFacilities made(std::move(world), clock, defaults);
    std::vector<DisplayID> ids;
    for (const auto& display : made.displays->displays()) ids.push_back(display.id());
    made.brightness->reconfigure(ids);
    return made;
  }
};

class NamedOutput : public DefaultAudioOutput {
 public:
  explicit NamedOutput(std::string name) : name_(std::move(name)) {}
  std::optional<std::string> displayOutputName() const override { return name_; }

 private:
  std::string name_;
};

TEST(PlatformServices, StandOnTheWorldsFacilities) {
  ServicesDesk world;
  auto facilities = world.facilities();
  facilities.soundOutput = std::make_shared<NamedOutput>("Office 24");
  facilities.withoutBrightness = [](DisplayID display) { return display == plainMonitor; };
  auto made = world.services(std::move(facilities));

  EXPECT_EQ(made.audioOutput->outputDisplay(made.displays->displays()), plainMonitor);
  EXPECT_EQ(made.brightness->backend(plainMonitor), std::nullopt);
  EXPECT_EQ(made.brightness->backend(1), BrightnessBackend::hardware);  // the built-in panel
}

TEST(PlatformServices, LiftGammaWhereTheTablesLetIt) {
  struct Case {
    const char* name;
    bool endsAtWhite;
    float level;
    bool lifted;
  };
  const std::vector<Case> cases{{"tables that may pass white, at full brightness", false, 1.0f, true},
                                {"tables that may pass white, dimmed", false, 0.5f, true},
                                {"tables ending at white, at full brightness", true, 1.0f, false},
                                {"tables ending at white, dimmed", true, 0.5f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServicesDesk world;
    auto facilities = world.facilities();
    facilities.gammaEndsAtWhite = c.endsAtWhite;
    auto made = world.services(std::move(facilities));
    ASSERT_EQ(made.brightness->backend(plainMonitor), BrightnessBackend::software);
    made.brightness->setBrightness(Brightness(c.level), plainMonitor);

    const auto headrooms = made.boost->headrooms();
    ASSERT_TRUE(headrooms.contains(plainMonitor));
    EXPECT_EQ(headrooms.at(plainMonitor).isLift, c.lifted);
  }
}

}  // namespace
}  // namespace tarnivox
