/*
 * Checks how the display list is read from RandR, first with plain values and then against a real
 * X server. The value tests call the calculations directly: refresh rate, built-in connector
 * names, XWayland detection and panel size. The server tests change an Xorg through xrandr or an
 * EDID property, open the services over it, and compare the list, ids, modes and change events
 * with what was set up. Outputs are set up before open() where the starting state matters; later
 * changes show that an open repository follows the server. The last tests cover a server that goes
 * away and one that was never there.
 */
#include <gtest/gtest.h>

#include <QCoroTask>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Display/DisplayModeError.hpp"
#include "Entities/Display/EDIDFixture.hpp"
#include "Linux/RandR/RandRChange.hpp"
#include "RandRFixture.hpp"
#include "Support/RandROutputEDID.hpp"
#include "Support/RunTask.hpp"

namespace tarnivox {
namespace {

using testing::RandRFixture;
using testing::setEDID;
using testing::waitUntil;

// Returns the first match as a pointer into the vector passed in, or nullptr. With a temporary
// list the pointer holds only until the end of the full expression, so it must be used at once, as
// in named(repository->displays(), "DUMMY1")->id(), and not stored.
const Display* named(const std::vector<Display>& displays, const std::string& name) {
  const auto found = std::find_if(displays.begin(), displays.end(), [&](const Display& d) { return d.name() == name; });
  return found == displays.end() ? nullptr : &*found;
}

// The rate is the dot clock over the pixels in one refresh: 65,000,000 / (1344 × 806) is about
// 60.004 Hz. Interlace halves the line total (1125 becomes 562.5, giving 60 Hz) and double scan
// doubles it (525 becomes 1050, giving about 29.97 Hz). A zero total must give 0, not a division
// by zero.
TEST(RandRModeTest, RefreshRateComesFromTheDotClockAndTotals) {
  struct Case {
    std::uint32_t clock;
    std::uint16_t hTotal, vTotal;
    std::uint32_t flags;
    double rate;
  };
  const Case cases[] = {
      {65'000'000, 1344, 806, 0, 65e6 / (1344.0 * 806)},                               // progressive
      {74'250'000, 2200, 1125, RandRMode::interlaceFlag, 74.25e6 / (2200.0 * 562.5)},  // two fields a frame
      {25'175'000, 800, 525, RandRMode::doubleScanFlag, 25.175e6 / (800.0 * 1050)},    // every line twice
      {0, 0, 0, 0, 0},                                                                 // no timings (Xvfb)
      {65'000'000, 1344, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Filled by position, so the order of the fields in RandRMode matters here: id, name, width,
    // height, clock, totals, flags.
    RandRMode mode{1, "m", 1024, 768, c.clock, c.hTotal, c.vTotal, c.flags};
    EXPECT_NEAR(mode.refreshRate(), c.rate, 1e-9) << c.clock << " " << c.flags;
  }
}

TEST(RandRIdentityTest, BuiltInPanelsAreNamedByTheirConnector) {
  for (const auto* name : {"eDP-1", "eDP", "LVDS1", "LVDS-1", "DSI-1"})
    EXPECT_TRUE(RandRDisplayRepository::isBuiltInOutput(name)) << name;
  // "DP-1" is also the tail of "eDP-1", so a search for the connector type anywhere in the name
  // would not tell the two apart.
  for (const auto* name : {"DP-1", "HDMI-1", "DUMMY0", "VGA-1", "DVI-I-1", "XWAYLAND0", ""})
    EXPECT_FALSE(RandRDisplayRepository::isBuiltInOutput(name)) << name;
}

TEST(RandRIdentityTest, XWaylandIsToldByTheSessionTheVendorTheOutputsOrTheExtension) {
  // The baseline, with no sign of XWayland. Each call below raises one sign and leaves the others
  // neutral, which shows that a single sign is enough.
  EXPECT_FALSE(RandRDisplays::isXWaylandServer(false, "The X.Org Foundation", {"DUMMY0", "DP-1"}, false));
  EXPECT_TRUE(RandRDisplays::isXWaylandServer(true, "The X.Org Foundation", {"DUMMY0"}, false));
  EXPECT_TRUE(RandRDisplays::isXWaylandServer(false, "The XWayland server", {}, false));
  EXPECT_TRUE(RandRDisplays::isXWaylandServer(false, "The X.Org Foundation", {"XWAYLAND0"}, false));
  EXPECT_TRUE(RandRDisplays::isXWaylandServer(false, "The X.Org Foundation", {"DP-1"}, true));
}

// A panel's pixels are its preferred mode, the one its EDID names as native; an output that
// prefers none tells nothing of a panel, whatever modes it lists.
TEST(RandRPanelTest, ThePanelIsTheOutputsPreferredModeAndUnknownWithoutOne) {
  RandRState state;
  state.modes[1] = RandRMode{.id = 1, .name = "2048x1536", .width = 2048, .height = 1536};
  state.modes[2] = RandRMode{.id = 2, .name = "1920x1080", .width = 1920, .height = 1080};
  struct Case {
    const char* what;
    std::vector<std::uint32_t> modes;
    std::uint16_t preferredCount;
    std::optional<PixelSize> panel;
  };
  // preferredCount says how many entries at the front of the mode list are preferred, so {2, 1}
  // with a count of 1 picks mode 2 although mode 1 is larger. Id 9 has no entry in state.modes;
  // the answer is then unknown, and the listed mode 2 must not stand in for it.
  const std::vector<Case> cases{
      {"no preferred mode, a larger one listed", {1, 2}, 0, std::nullopt},
      {"the preferred mode, a larger one after it", {2, 1}, 1, PixelSize{1920, 1080}},
      {"two preferred modes: the first", {1, 2}, 2, PixelSize{2048, 1536}},
      {"a preferred mode the server does not list", {9, 2}, 1, std::nullopt},
      {"no modes", {}, 0, std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    RandROutput output;
    output.modes = test.modes;
    output.preferredCount = test.preferredCount;
    EXPECT_EQ(RandRDisplayRepository::panelPixelsOf(state, output), test.panel);
  }
}

using RandRDisplayListTest = RandRFixture;

TEST_F(RandRDisplayListTest, AnOutputThatPrefersNoModeReportsNoPanelSize) {
  // A 1920×1080 output that also lists a larger mode, without an EDID.
  ASSERT_TRUE(server.defineMode(2048, 1536));
  ASSERT_TRUE(server.xrandr({"--addmode", "DUMMY1", "2048x1536"}));
  ASSERT_TRUE(enable("DUMMY1", 1920, 1080, 1024, 0));
  const auto verbose = server.xrandr({"--verbose"});
  ASSERT_TRUE(verbose);
  // A precondition: if the server marked any mode as preferred, the missing panel size below would
  // prove nothing.
  ASSERT_FALSE(verbose->contains("+preferred")) << verbose->toStdString();
  auto world = open();
  ASSERT_TRUE(world.repository);
  const auto id = idOf(world, "DUMMY1");
  ASSERT_NE(id, 0u);
  const auto modes = world.repository->modes(id);
  // The larger mode has to be in the list, otherwise the test would not show that panelPixels
  // passes it over instead of guessing from it.
  ASSERT_TRUE(std::any_of(modes.begin(), modes.end(), [](const DisplayMode& m) { return m.pixelWidth == 2048; }));
  EXPECT_EQ(world.repository->panelPixels(id), std::nullopt);
}

TEST_F(RandRDisplayListTest, EachConnectedOutputWithACrtcIsADisplay) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  ASSERT_TRUE(enable("DUMMY2", 1440, 900, 2304, 0));
  ASSERT_TRUE(enable("DUMMY3", 1280, 720, 3744, 0));
  ASSERT_TRUE(server.xrandr({"--output", "DUMMY3", "--off"}));  // connected, but shown by no CRTC
  auto world = open();
  ASSERT_TRUE(world.repository);

  const auto displays = world.repository->displays();
  // Three, not four: DUMMY3 is connected but off. The indexes below rely on the list following the
  // order of the outputs.
  ASSERT_EQ(displays.size(), 3u);
  EXPECT_EQ(displays[0].name(), "DUMMY0");
  EXPECT_EQ(displays[1].name(), "DUMMY1");
  EXPECT_EQ(displays[2].name(), "DUMMY2");
  for (const auto& display : displays) {
    EXPECT_TRUE(display.isNameFallback());  // no EDID: the connector's name stands in
    EXPECT_FALSE(display.isBuiltIn());
    EXPECT_FALSE(display.isSidecar());
  }
  ASSERT_TRUE(displays[1].currentMode());
  EXPECT_EQ(displays[1].currentMode()->pixelWidth, 1280);
  EXPECT_EQ(displays[1].currentMode()->width, 1280);  // no HiDPI on X
  EXPECT_NEAR(displays[1].currentMode()->refreshRate, 60, 0.01);
  // The description counts outputs, not displays, so DUMMY3 is included although it shows nothing.
  EXPECT_EQ(world.description(), "X11, 4 outputs");
  EXPECT_EQ(world.control->mainDisplay(), displays[0].id());  // the primary output

  // Without EDIDs, each connector still has a key of its own.
  EXPECT_NE(world.repository->hardwareKey(displays[1].id()), world.repository->hardwareKey(displays[2].id()));
  // The modes are the output's, each with its rate from its timings.
  const auto modes = world.repository->modes(displays[0].id());
  ASSERT_FALSE(modes.empty());
  // The tolerance of 1e-6 is tight on purpose: the expected rate is about 60.004 Hz, so a value
  // rounded to 60 would fail.
  EXPECT_TRUE(std::any_of(modes.begin(), modes.end(), [](const DisplayMode& m) {
    return m.pixelWidth == 1024 && m.pixelHeight == 768 && std::abs(m.refreshRate - 65e6 / (1344.0 * 806)) < 1e-6;
  }));
  // An id that belongs to no display gives an empty list, not an error.
  EXPECT_TRUE(world.repository->modes(123).empty());
}

TEST_F(RandRDisplayListTest, WithoutAPrimaryTheDisplayAtTheOriginIsMain) {
  // Both outputs may overlap for a moment; the next call moves DUMMY0 to x = 1280, just past
  // DUMMY1's width.
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 0, 0));
  ASSERT_TRUE(server.xrandr({"--output", "DUMMY0", "--pos", "1280x0"}));
  ASSERT_TRUE(server.xrandr({"--noprimary"}));
  auto world = open();
  ASSERT_TRUE(world.repository);
  EXPECT_EQ(world.control->mainDisplay(), RandRFixture::idOf(world, "DUMMY1"));
  const auto placements = world.arrangement->placements();
  ASSERT_EQ(placements.size(), 2u);
  // Placements follow the order of the outputs, not position or importance, so the main display
  // comes second here.
  EXPECT_FALSE(placements[0].isMain);
  EXPECT_TRUE(placements[1].isMain);
  EXPECT_EQ(placements[0].frame, Rect(1280, 0, 1024, 768));
}

TEST_F(RandRDisplayListTest, AnEDIDNamesTheDisplayAndGivesItsIdentity) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  const auto dell = testing::edidFixture("Analog_Dell_DELF05E_B72708791E24");
  ASSERT_TRUE(setEDID(server.display(), "DUMMY1", dell.bytes));
  auto world = open();
  ASSERT_TRUE(world.repository);

  const auto displays = world.repository->displays();
  // The expected name comes from the decoded report stored with the fixture, which keeps the check
  // independent of our own EDID parser.
  const auto name = testing::reported(dell, R"(Display Product Name: '([^']*)')");
  ASSERT_TRUE(name);
  const auto* display = named(displays, *name);
  ASSERT_NE(display, nullptr);
  EXPECT_FALSE(display->isNameFallback());
  EXPECT_EQ(display->systemName(), "DELL E2015HV");
  // vendor: the manufacturer word as stored; model and serial: the little-endian fields.
  const auto& b = dell.bytes;
  // Bytes 8 and 9 are joined high byte first: 0x10 and 0xAC give 4268. Bytes 10 and 11 are joined
  // low byte first: 0x5E and 0xF0 give 61534. The serial's bytes are widened to 32 bits unsigned
  // before shifting, because a top byte of 128 or more shifted by 24 would not fit a signed int.
  const std::string key = std::to_string(b[8] << 8 | b[9]) + "-" + std::to_string(b[10] | b[11] << 8) + "-" +
                          std::to_string(std::uint32_t(b[12]) | std::uint32_t(b[13]) << 8 | std::uint32_t(b[14]) << 16 |
                                         std::uint32_t(b[15]) << 24);
  EXPECT_EQ(world.repository->hardwareKey(display->id()), key);
  EXPECT_EQ(key, "4268-61534-" + *testing::reported(dell, R"(Serial Number: (\d+))"));

  // A user's own name goes before the system's.
  world.repository->customName = [&](const std::string& hardwareKey) -> std::optional<std::string> {
    // The lookup is by hardware key, so the name belongs to the monitor and not to the connector.
    // It takes effect on the next displays() call, without opening the services again.
    if (hardwareKey == key) return "Левый";
    return std::nullopt;
  };
  const auto renamed = world.repository->displays();
  ASSERT_NE(named(renamed, "Левый"), nullptr);
  // The custom name replaces only name(); the name from the EDID stays available as systemName().
  EXPECT_EQ(named(renamed, "Левый")->systemName(), "DELL E2015HV");
  EXPECT_FALSE(named(renamed, "Левый")->isNameFallback());
}

TEST_F(RandRDisplayListTest, AnEDIDPropertyThatIsNoEDIDLeavesTheConnectorsName) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  const auto dell = testing::edidFixture("Analog_Dell_DELF05E_B72708791E24").bytes;
  auto badSum = dell;
  // Flipping one bit shifts the byte sum by one, so the block no longer adds up to 0 modulo 256
  // while the rest still looks like a valid EDID.
  badSum[20] ^= 0x01;
  // Longer than a 128-byte EDID block, so it has to be turned down for its content and not for its
  // length.
  std::vector<std::uint8_t> text(200, 'x');
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint8_t format;
  };
  const Case cases[] = {
      {"cut short", std::vector<std::uint8_t>(dell.begin(), dell.begin() + 60), 8},
      {"a wrong checksum", badSum, 8},
      {"text", text, 8},
      {"32-bit items", dell, 32},
  };
  auto world = open();
  ASSERT_TRUE(world.repository);
  // Taken before any EDID is set: this is the key that comes from the connector alone, and each
  // bad property must leave it unchanged.
  const auto plain = world.repository->hardwareKey(RandRFixture::idOf(world, "DUMMY1"));
  for (const auto& c : cases) {
    // Each pass overwrites the property of the pass before on the same open services, so the
    // repository has to judge the new bytes every time.
    ASSERT_TRUE(setEDID(server.display(), "DUMMY1", c.bytes, c.format)) << c.what;
    const auto displays = world.repository->displays();
    const auto* display = named(displays, "DUMMY1");
    ASSERT_NE(display, nullptr) << c.what;
    EXPECT_TRUE(display->isNameFallback()) << c.what;
    EXPECT_EQ(world.repository->hardwareKey(display->id()), plain) << c.what;
  }
}

TEST_F(RandRDisplayListTest, IdsOutlastModeChangesAndSwitchingOffAndOn) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  ASSERT_TRUE(enable("DUMMY2", 1440, 900, 2304, 0));
  auto world = open();
  ASSERT_TRUE(world.repository);
  const auto before = world.repository->displays();
  ASSERT_EQ(before.size(), 3u);
  const DisplayID dummy1 = before[1].id();
  EXPECT_NE(before[0].id(), dummy1);
  EXPECT_NE(before[2].id(), dummy1);

  ASSERT_TRUE(server.xrandr({"--output", "DUMMY1", "--mode", "800x600"}));
  EXPECT_EQ(named(world.repository->displays(), "DUMMY1")->id(), dummy1);

  ASSERT_TRUE(server.xrandr({"--output", "DUMMY1", "--off"}));
  // While off, the output drops out of the list altogether, so the id checked below has to be
  // found again and cannot come from an entry that stayed.
  EXPECT_EQ(named(world.repository->displays(), "DUMMY1"), nullptr);
  ASSERT_TRUE(server.xrandr({"--output", "DUMMY1", "--mode", "1280x720", "--pos", "1024x0"}));
  const auto after = world.repository->displays();
  ASSERT_NE(named(after, "DUMMY1"), nullptr);
  EXPECT_EQ(named(after, "DUMMY1")->id(), dummy1);
  // The neighbour's id must not shift either, as it would if ids were handed out by place in the
  // list.
  EXPECT_EQ(named(after, "DUMMY2")->id(), before[2].id());

  // Another monitor on the same connector is another display; the first one back is itself again.
  ASSERT_TRUE(setEDID(server.display(), "DUMMY1", testing::edidFixture("Digital_HP_HPN3485_9016C35828FB").bytes));
  const auto eizo = world.repository->displays();
  ASSERT_NE(named(eizo, "HP Z24n G2"), nullptr);
  EXPECT_NE(named(eizo, "HP Z24n G2")->id(), dummy1);
  // Without an EDID the connector's own name and id are back, although another monitor was seen on
  // it in between.
  ASSERT_TRUE(setEDID(server.display(), "DUMMY1", {}));
  EXPECT_EQ(named(world.repository->displays(), "DUMMY1")->id(), dummy1);

  // The ids follow from the output alone: a new run finds the same ones.
  auto again = open();
  // Opened beside the first set of services, with nothing shared except the server, so an id
  // remembered in memory could not pass.
  ASSERT_TRUE(again.repository);
  EXPECT_EQ(named(again.repository->displays(), "DUMMY1")->id(), dummy1);
}

// Takes one event off the stream and drops its value. The callers first check that hasPending()
// holds, so the await has something to take. The stream is held by reference and must outlive the
// task.
QCoro::Task<void> nextChange(EventStream<std::monostate>& stream) { co_await stream.next(); }

TEST_F(RandRDisplayListTest, ABurstOfChangesIsOneEventAndPluggingIsAnother) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  ASSERT_TRUE(enable("DUMMY2", 1280, 720, 2304, 0));
  // Enabled first and then switched off, so that the output is already connected and switching it
  // on later is the only change.
  ASSERT_TRUE(server.xrandr({"--output", "DUMMY2", "--off"}));
  auto world = open();
  ASSERT_TRUE(world.repository);
  auto stream = world.repository->changes();
  // Notices left over from the setup are fetched and drained here; otherwise they could be counted
  // as the burst's event.
  world.connection->sync();
  while (stream.hasPending()) testing::runTask(nextChange(stream));

  ASSERT_TRUE(server.xrandr({"--output", "DUMMY1", "--pos", "1024x100"}));
  ASSERT_TRUE(server.xrandr({"--output", "DUMMY1", "--pos", "1024x0"}));
  ASSERT_TRUE(server.xrandr({"--output", "DUMMY0", "--mode", "800x600"}));
  world.connection->sync();  // every notice of the burst has arrived
  ASSERT_TRUE(waitUntil([&] { return stream.hasPending(); }));  // once the burst has settled
  testing::runTask(nextChange(stream));
  // Three xrandr runs, one event: the single take above must have emptied the stream.
  EXPECT_FALSE(stream.hasPending());

  // A display plugged in (an output that gets a CRTC) and unplugged.
  ASSERT_TRUE(server.xrandr({"--output", "DUMMY2", "--mode", "1280x720", "--pos", "2304x0"}));
  ASSERT_TRUE(waitUntil([&] { return stream.hasPending(); }));
  testing::runTask(nextChange(stream));
  EXPECT_EQ(world.repository->displays().size(), 3u);
  ASSERT_TRUE(server.xrandr({"--output", "DUMMY2", "--off"}));
  ASSERT_TRUE(waitUntil([&] { return stream.hasPending(); }));
  testing::runTask(nextChange(stream));
  EXPECT_EQ(world.repository->displays().size(), 2u);

  // A new EDID is a change too.
  ASSERT_TRUE(setEDID(server.display(), "DUMMY1", testing::edidFixture("Digital_HP_HPN3485_9016C35828FB").bytes));
  // Only its arrival matters, so this event is left in the stream.
  ASSERT_TRUE(waitUntil([&] { return stream.hasPending(); }));
}

TEST_F(RandRDisplayListTest, ADroppedStreamGetsNoMoreEvents) {
  auto world = open();
  ASSERT_TRUE(world.repository);
  auto kept = world.repository->changes();
  { auto dropped = world.repository->changes(); }
  // The second stream ended with its block before this change, so delivery has to cope with its
  // absence and still reach the one that was kept.
  ASSERT_TRUE(server.xrandr({"--output", "DUMMY0", "--mode", "800x600"}));
  world.connection->sync();
  EXPECT_TRUE(waitUntil([&] { return kept.hasPending(); }));
}

TEST_F(RandRDisplayListTest, AModeSwitchIsWhatRandRShowsAndAnUnlistedModeChangesNothing) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  ASSERT_TRUE(server.defineMode(1152, 648));
  // Defining a mode makes it known to the server; adding it to DUMMY2 alone keeps it off DUMMY1's
  // list, which the refusal below depends on.
  ASSERT_TRUE(server.xrandr({"--addmode", "DUMMY2", "1152x648"}));
  auto world = open();
  ASSERT_TRUE(world.repository);
  const DisplayID dummy1 = RandRFixture::idOf(world, "DUMMY1");
  const auto modes = world.repository->modes(dummy1);
  const auto small = std::find_if(modes.begin(), modes.end(), [](const DisplayMode& m) { return m.pixelWidth == 800; });
  ASSERT_NE(small, modes.end());

  world.repository->apply(*small, dummy1);
  auto shown = listed("DUMMY1");
  EXPECT_EQ(shown.currentMode, "800x600");
  // The size follows the mode while the origin stays at 1024, 0.
  EXPECT_EQ(shown.geometry, Rect(1024, 0, 800, 600));
  EXPECT_EQ(RandRFixture::idOf(world, "DUMMY1"), dummy1);

  // DUMMY2's 1152x648 is not one of DUMMY1's modes.
  const auto screen = world.repository->read();
  ASSERT_TRUE(screen);
  const auto defined = std::find_if(screen->state.modes.begin(), screen->state.modes.end(),
                                    [](const auto& entry) { return entry.second.name == "1152x648"; });
  // The mode is in the server's table, so the refusal must come from the output's own list and not
  // from an unknown id.
  ASSERT_NE(defined, screen->state.modes.end());
  const auto other = displayModeOf(defined->second);
  ASSERT_FALSE(std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& m) { return m.id == other.id; }));
  try {
    world.repository->apply(other, dummy1);
    ADD_FAILURE() << "switched to a mode the output lacks";
  } catch (const DisplayModeError& error) {
    EXPECT_EQ(error.errorCase(), DisplayModeErrorCase::modeNotFound);
  }
  // Still the mode applied earlier: the refused switch must not have altered anything on its way
  // to the error.
  EXPECT_EQ(listed("DUMMY1").currentMode, "800x600");
}

TEST_F(RandRDisplayListTest, OnXWaylandTheListIsReadButNothingChanges) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  // The server is the same Xorg as elsewhere; the session flag alone makes the services treat it
  // as XWayland.
  auto world = open(/*waylandSession=*/true);
  ASSERT_TRUE(world.repository);
  EXPECT_TRUE(world.isXWayland);
  EXPECT_EQ(world.description(), "XWayland");
  const DisplayID dummy1 = RandRFixture::idOf(world, "DUMMY1");
  EXPECT_EQ(world.repository->displays().size(), 2u);
  const auto modes = world.repository->modes(dummy1);
  ASSERT_EQ(modes.size(), 1u);  // only what it shows
  EXPECT_EQ(modes[0].pixelWidth, 1280);

  // Services opened without the flag list all of DUMMY1's modes. Ids follow from the output, so
  // dummy1 is valid here too.
  const auto full = open();
  const auto other = full.repository->modes(dummy1);
  try {
    // The mode is one the output really has, so the refusal has to be "unsupported" and not "mode
    // not found".
    world.repository->apply(other.front(), dummy1);
    ADD_FAILURE() << "switched a mode on XWayland";
  } catch (const DisplayModeError& error) {
    EXPECT_EQ(error.errorCase(), DisplayModeErrorCase::failed);
    EXPECT_EQ(error.code(), RandRStatus::unsupported);
  }
  // At x = -1280 the 1280-pixel-wide display would end exactly at DUMMY0's left edge, so the
  // placement itself gives no reason to refuse.
  EXPECT_THROW(world.arrangement->apply({{dummy1, Point{-1280, 0}}}), DisplayArrangementError);
  EXPECT_THROW(world.arrangement->setMirror(dummy1, RandRFixture::idOf(world, "DUMMY0")), DisplayArrangementError);
  EXPECT_FALSE(world.control->isSupported());
  EXPECT_THROW(world.control->setEnabled(false, dummy1), DisplayConnectionError);
  EXPECT_FALSE(world.rotation->isSupported(dummy1));
  // Read back through xrandr after all the refused calls, to show that none of them changed the
  // server before throwing.
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(1024, 0, 1280, 720));
  EXPECT_EQ(listed("DUMMY1").currentMode, "1280x720");
}

TEST(RandRConnectionTest, AServerThatGoesAwayLeavesEmptyListsAndRefusals) {
  // Held by pointer so the server can be stopped in the middle of the test while the services live
  // on. That is why this test does without the fixture and makes its own check for a server that
  // did not start.
  auto server = std::make_unique<testing::XorgDummyServer>();
  if (!server->isRunning()) GTEST_SKIP() << server->whyNotRunning();
  auto world = RandRDisplays::open(server->display(), false);
  ASSERT_TRUE(world);
  const auto displays = world->repository->displays();
  ASSERT_EQ(displays.size(), 1u);
  const auto id = displays.front().id();
  // The id and a copy of the mode are taken while the server still runs, so the later calls get
  // arguments that were valid and fail only because the connection is gone.
  const auto mode = *displays.front().currentMode();
  auto stream = world->repository->changes();
  server.reset();

  ScopedLogCapture log;
  ASSERT_TRUE(waitUntil([&] {
    // The loss is noticed through traffic on the connection, so each round of the wait makes
    // another round trip until isAlive() turns false.
    world->connection->sync();
    return !world->connection->isAlive();
  }));
  EXPECT_TRUE(world->repository->displays().empty());
  EXPECT_TRUE(world->repository->modes(id).empty());
  EXPECT_TRUE(world->arrangement->placements().empty());
  EXPECT_THROW(world->repository->apply(mode, id), DisplayModeError);
  EXPECT_THROW(world->arrangement->apply({{id, Point{10, 0}}}), DisplayArrangementError);
  EXPECT_THROW(world->control->setEnabled(false, id), DisplayConnectionError);
  // 0 stands for no display.
  EXPECT_EQ(world->control->mainDisplay(), 0u);
  // Exactly one message, however many calls follow the loss.
  EXPECT_EQ(log.messages("RandR"), std::vector<std::string>{"The X server closed the RandR connection"});
}

TEST(RandRConnectionTest, NoServerGivesAReason) {
  std::string why;
  // A failed open returns an empty result and writes the reason through the pointer; callers that
  // don't need the reason may leave it out, as the test above does.
  EXPECT_FALSE(RandRDisplays::open(":4093", false, &why));
  EXPECT_EQ(why, "no X server to connect to");
}

}  // namespace
}  // namespace tarnivox
