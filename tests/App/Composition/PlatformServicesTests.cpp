// The services every world has alike, built once over what a world gives: they stand on the
// world's facilities (its sound output, its displays without brightness), and extra brightness
// lifts a software-dimmed display's gamma at any level where the tables may pass the system's
// white (the desk's), only below full where they end there (an X server's ramps).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "App/Composition/SimulatedDeskFacilities.hpp"
#include "CompositionDesk.hpp"
#include "Entities/Brightness/BrightnessBackend.hpp"
#include "Entities/Services/Audio/AudioOutputSource.hpp"
#include "Platform/Audio/DefaultAudioOutput.hpp"
#include "Platform/Brightness/CompositeBrightnessService.hpp"
#include "Platform/DDC/AbandonableDDCService.hpp"
#include "Platform/XDR/BoostService.hpp"

namespace tarnivox::testing {
namespace {

// The composition's desk, whose facilities a test changes before the services are built over them.
class PlatformServices : public CompositionDesk {
 protected:
  WorldFacilities facilities() {
    return makeSimulatedDeskWorldFacilities(
        SimulatedDeskWorld{desk, windows, workspace, power, transfers, keyboard, systemBus}, clock, defaults);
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

TEST_F(PlatformServices, StandOnTheWorldsFacilities) {
  auto world = facilities();
  // The sound goes out over the plain monitor, by its name.
  std::string name;
  for (const auto& display : world.displays->displays())
    if (display.id() == office) name = display.name();
  ASSERT_FALSE(name.empty());
  world.soundOutput = std::make_shared<NamedOutput>(name);
  world.withoutBrightness = [](DisplayID display) { return display == office; };
  auto made = services(std::move(world));

  EXPECT_EQ(made.audioOutput->outputDisplay(made.displays->displays()), office);
  EXPECT_EQ(made.brightness->backend(office), std::nullopt);
  EXPECT_EQ(made.brightness->backend(1), BrightnessBackend::hardware);  // the built-in panel
}

TEST_F(PlatformServices, RefuseAWorldThatLacksWhatTheyStandOn) {
  const std::vector<std::pair<const char*, std::function<void(WorldFacilities&)>>> lacks{
      {"the display list", [](WorldFacilities& world) { world.displays.reset(); }},
      {"DDC/CI", [](WorldFacilities& world) { world.ddc.reset(); }},
      {"the gamma tables", [](WorldFacilities& world) { world.gammaTables.reset(); }},
      {"the panel's brightness", [](WorldFacilities& world) { world.panelBrightness.reset(); }},
      {"the overlay's extra brightness", [](WorldFacilities& world) { world.overlayBoost.reset(); }},
      {"the sound output", [](WorldFacilities& world) { world.soundOutput.reset(); }}};
  for (const auto& [name, lack] : lacks) {
    SCOPED_TRACE(name);
    auto world = facilities();
    lack(world);
    EXPECT_THROW(PlatformFacilities(std::move(world), clock, defaults), std::logic_error);
  }
}

struct LiftCase {
  const char* name;
  bool endsAtWhite;
  float level;
  bool lifted;
};
void PrintTo(const LiftCase& c, std::ostream* out) { *out << c.name; }

class PlatformServicesLift : public PlatformServices, public ::testing::WithParamInterface<LiftCase> {};

TEST_P(PlatformServicesLift, LiftsGammaWhereTheTablesLetIt) {
  const auto& c = GetParam();
  auto world = facilities();
  world.gammaEndsAtWhite = c.endsAtWhite;
  auto made = services(std::move(world));
  ASSERT_EQ(made.brightness->backend(office), BrightnessBackend::software);
  made.brightness->setBrightness(Brightness(c.level), office);

  const auto headrooms = made.boost->headrooms();
  ASSERT_TRUE(headrooms.contains(office));
  EXPECT_EQ(headrooms.at(office).isLift, c.lifted);
}

INSTANTIATE_TEST_SUITE_P(Tables, PlatformServicesLift,
                         ::testing::Values(LiftCase{"tables that may pass white, at full brightness", false, 1.0f, true},
                                           LiftCase{"tables that may pass white, dimmed", false, 0.5f, true},
                                           LiftCase{"tables ending at white, at full brightness", true, 1.0f, false},
                                           LiftCase{"tables ending at white, dimmed", true, 0.5f, true}));

}  // namespace
}  // namespace tarnivox::testing
