/*
 * Runs the virtual display bridge against a simulated desk and checks what it leaves behind. The
 * bridge and the display repository share one DeskState, so a display made through the first is
 * read back through the second or through a desk snapshot. The desk's journal tells which calls
 * reached the facility, and the captured log tells what was reported. Failures are staged by
 * setting flags on the desk before the call under test.
 */
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Display/DisplayServiceErrors.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/VirtualDisplay/CGVirtualDisplayBridge.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

// Each call describes the same definition, with one fixed UUID and serial 77; only the rates and
// the density vary. Tests can therefore build it anew and still mean the same display.
VirtualScreenConfig screen(std::optional<std::vector<double>> rates, std::int64_t ppi = 218) {
  return VirtualScreenConfig(*Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), "Virtual 4K", 3840, 2160, false,
                             ppi, VirtualScreenConfig::screenProductID, 77, std::move(rates));
}

class VirtualDisplayTest : public ::testing::Test {
 protected:
  // The desk comes first because the bridge and the repository are built from it, and members are
  // destroyed in reverse order.
  DeskState desk{DeskFile::builtIn("/tmp")};
  CGVirtualDisplayBridge bridge{desk};
  CGDisplayRepository repository{desk};
  ScopedLogCapture log;

  // Counts creations from the journal, not from the displays present, so a display that was made
  // and removed again would still be counted.
  std::size_t creations() {
    const auto journal = desk.journal();
    return std::count_if(journal.begin(), journal.end(),
                         [](const auto& line) { return line.starts_with("create virtual display"); });
  }
};

TEST_F(VirtualDisplayTest, CreatesAnOnlineDisplayWithModesGroupedBySizeFastestFirst) {
  // The rates come slowest first and name 60 twice. The checks below expect 120 and then 60, so
  // duplicates are dropped and the order is turned round.
  const DisplayID id = bridge.create(screen(std::vector<double>{60, 120, 60}));
  EXPECT_TRUE(bridge.isVirtual(id));
  const Desk now = desk.snapshot();
  const auto* display = now.display(id);
  ASSERT_TRUE(display);
  EXPECT_TRUE(now.isOnline(*display));
  EXPECT_EQ(display->vendor, 45917u);
  EXPECT_EQ(display->model, VirtualScreenConfig::screenProductID);
  EXPECT_EQ(display->serial, 77u);
  // The size follows from pixels and density: 3840 / 218 × 25.4 is about 447.4 mm, and 2160 / 218
  // × 25.4 about 251.7 mm.
  EXPECT_NEAR(display->physicalSizeMM->width, 447.4, 0.05);
  EXPECT_NEAR(display->physicalSizeMM->height, 251.7, 0.05);

  const auto sizes = screen(std::nullopt).modes();
  const auto modes = repository.modes(id);
  // Two distinct rates give two modes per size: size i sits at index 2i with 120 Hz and at 2i + 1
  // with 60 Hz. The assertion stops the test before the loop could index past the end.
  ASSERT_EQ(modes.size(), sizes.size() * 2);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(modes[2 * i].pixelWidth, sizes[i].width);
    EXPECT_EQ(modes[2 * i].refreshRate, 120);
    EXPECT_EQ(modes[2 * i + 1].pixelWidth, sizes[i].width);
    EXPECT_EQ(modes[2 * i + 1].refreshRate, 60);
  }
  EXPECT_EQ(log.messages("VirtualDisplay").back(),
            "Created virtual display " + std::to_string(id) + " 3840×2160 hiDPI false at [120, 60] Hz");

  // The same definition again: the same display, nothing made.
  const auto made = creations();
  // The rates differ from the first call, yet the id is the same, so a changed rate list does not
  // lead to a second display.
  EXPECT_EQ(bridge.create(screen(std::vector<double>{30})), id);
  EXPECT_EQ(creations(), made);
}

TEST_F(VirtualDisplayTest, WithoutRatesEverySizeIsOfferedAt60Hz) {
  const DisplayID id = bridge.create(screen(std::nullopt));
  for (const auto& mode : repository.modes(id)) EXPECT_EQ(mode.refreshRate, 60);
  EXPECT_EQ(repository.modes(id).size(), screen(std::nullopt).modes().size());
}

TEST_F(VirtualDisplayTest, DestroyRemovesTheDisplayAndIsHarmlessTwice) {
  const auto config = screen(std::nullopt);
  const DisplayID id = bridge.create(config);
  bridge.destroy(config.id());
  EXPECT_FALSE(desk.snapshot().display(id));
  bridge.destroy(config.id());
  const auto messages = log.messages("VirtualDisplay");
  EXPECT_EQ(messages.back(), "Destroyed virtual display " + std::to_string(id));
  // The last message alone would look the same if the second destroy had logged again, hence the
  // count.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Destroyed virtual display " + std::to_string(id)), 1);
}

TEST_F(VirtualDisplayTest, UpdatingUnknownOrRefusedModesFails) {
  auto config = screen(std::nullopt);
  // The lambda turns the thrown error into a value to compare. If nothing is thrown it gives
  // unsupported, which differs from the expected creationFailed, so a silent success fails the
  // test too.
  EXPECT_EQ(std::invoke([&] {
              try {
                bridge.updateModes(config);
              } catch (const VirtualDisplayError& e) {
                return e.errorCase();
              }
              return VirtualDisplayErrorCase::unsupported;
            }),
            VirtualDisplayErrorCase::creationFailed);
  const DisplayID id = bridge.create(config);
  // Only the rates of the same config change, so its id still leads the bridge to the display made
  // above.
  config.setRefreshRates(std::vector<double>{50});
  bridge.updateModes(config);
  EXPECT_EQ(repository.modes(id).front().refreshRate, 50);
  EXPECT_EQ(log.messages("VirtualDisplay").back(),
            "Updated modes of virtual display " + std::to_string(id) + ": " + std::to_string(config.modes().size()) +
                " modes");
  // The refusal is switched on only now, because the display has to exist with its 50 Hz modes
  // before an update can be refused.
  desk.modify([](Desk& d, auto&) { d.refusesVirtualDisplaySettings = true; });
  config.setRefreshRates(std::vector<double>{24});
  EXPECT_THROW(bridge.updateModes(config), VirtualDisplayError);
  EXPECT_EQ(repository.modes(id).front().refreshRate, 50);  // keeps its modes
}

TEST_F(VirtualDisplayTest, RefusedSettingsOnCreationLeaveNoDisplay) {
  desk.modify([](Desk& d, auto&) { d.refusesVirtualDisplaySettings = true; });
  EXPECT_THROW(bridge.create(screen(std::nullopt)), VirtualDisplayError);
  // The built-in desk has three displays, so three means that the refused one was not left behind
  // half made.
  EXPECT_EQ(desk.snapshot().displays.size(), 3u);
  // The first flag is cleared so that the second failure can come only from the refusal to make
  // the display at all.
  desk.modify([](Desk& d, auto&) { d.refusesVirtualDisplaySettings = false; d.refusesVirtualDisplays = true; });
  EXPECT_THROW(bridge.create(screen(std::nullopt)), VirtualDisplayError);
  EXPECT_EQ(desk.snapshot().displays.size(), 3u);
}

TEST_F(VirtualDisplayTest, DefinitionWithoutDensityIsRefusedBeforeTheFacilityIsTouched) {
  // The physical size is found by dividing by the density, so zero and negative values give no
  // usable size.
  for (const std::int64_t ppi : {0, -3}) {
    EXPECT_THROW(bridge.create(screen(std::nullopt, ppi)), VirtualDisplayError);
  }
  EXPECT_EQ(creations(), 0u);
}

TEST_F(VirtualDisplayTest, MissingClassMakesTheFacilityUnsupported) {
  // The class goes missing after the fixture's bridge was built. That bridge can still create at
  // the end of the test, while the one built next is unsupported: support is settled at
  // construction.
  desk.setMissing("CGVirtualDisplayMode");
  CGVirtualDisplayBridge missing(desk);
  EXPECT_FALSE(missing.isSupported());
  try {
    missing.create(screen(std::nullopt));
    FAIL();
  } catch (const VirtualDisplayError& error) {
    EXPECT_EQ(error.errorCase(), VirtualDisplayErrorCase::unsupported);
  }
  EXPECT_THROW(missing.updateModes(screen(std::nullopt)), VirtualDisplayError);
  EXPECT_TRUE(missing.isVirtual(bridge.create(screen(std::nullopt))));  // the vendor alone decides
}

TEST_F(VirtualDisplayTest, MirrorStateSeesMastersAndMirrors) {
  const auto config = screen(std::nullopt);
  const DisplayID backing = bridge.create(config);
  // Display 2 becomes the mirror and the virtual display its master. The two states read below
  // show the same pair from either side.
  bridge.mirror(2, backing);
  EXPECT_EQ(desk.journal().back(), "complete 1");
  auto state = bridge.mirrorState(2);
  EXPECT_TRUE(state.inMirrorSet);
  EXPECT_FALSE(state.hasMirrors);
  // The master is named by vendor and serial, the values the virtual display was created with, and
  // not by its display id.
  EXPECT_EQ(state.master, MirrorState::Master::online(45917, 77));
  state = bridge.mirrorState(backing);
  EXPECT_TRUE(state.hasMirrors);
  EXPECT_FALSE(state.master);

  // The master goes offline while the display still names it.
  desk.modify([&](Desk& d, auto&) { d.display(backing)->enabled = false; });
  EXPECT_EQ(bridge.mirrorState(2).master, MirrorState::Master::missing());
}

TEST_F(VirtualDisplayTest, EndingMirroringCompletesPermanentlyEvenWhenNothingWasMirrored) {
  // No master means that mirroring ends. Display 3 mirrored nothing, yet the configuration is
  // still completed, with 2 where starting a mirror gave 1.
  bridge.mirror(3, std::nullopt);
  EXPECT_EQ(desk.journal().back(), "complete 2");
  // Without a configuration to work on there is nothing to complete, so the call must throw.
  desk.setBeginGivesNoConfiguration(true);
  EXPECT_THROW(bridge.mirror(3, std::nullopt), VirtualDisplayError);
}

}  // namespace
}  // namespace tarnivox
