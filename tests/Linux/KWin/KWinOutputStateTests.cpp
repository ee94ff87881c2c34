// What KWin's output devices make without the compositor: the display list, its modes at their
// scales, and the requests of each change.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Entities/Display/EDIDFixture.hpp"
#include "Linux/Common/OutputIdentity.hpp"
#include "Linux/KWin/KWinOutputState.hpp"

namespace tarnivox {
namespace {

using Kind = KWinRequest::Kind;

// Builds an enabled device with the first of its two modes current. Whatever a test does not set
// keeps the default of KWinOutputState; the scale is left at 1, which the mode tests below rely on
// when they expect no scale request.
KWinOutputState output(std::uint32_t global, std::string name, std::int32_t x, std::int32_t y) {
  KWinOutputState state;
  state.global = global;
  state.name = std::move(name);
  state.x = x;
  state.y = y;
  state.enabled = true;
  // currentMode and the mode requests are indices into this list, so KWinRequest::mode(7, 1) means
  // 1280x720. Reordering the entries changes what the expected requests mean.
  state.modes = {{1920, 1080, 60000, true}, {1280, 720, 59940, false}};
  state.currentMode = 0;
  return state;
}

// Three devices side by side, in priority order.
std::tuple<KWinOutputState, KWinOutputState, KWinOutputState> inARow() {
  // Each device starts where the one before it ends (0 + 1920 = 1920, 1920 + 1920 = 3840), so the
  // row has no gap and no overlap. The settling tests need that: on a row with gaps, moves they do
  // not expect would join their results.
  std::tuple row{output(1, "DP-1", 0, 0), output(2, "DP-2", 1920, 0), output(3, "DP-3", 3840, 0)};
  // Priorities count from 1, and 1 is the main display; 0 stands for a device whose priority was
  // not told.
  std::get<0>(row).priority = 1;
  std::get<1>(row).priority = 2;
  std::get<2>(row).priority = 3;
  return row;
}

// Takes each mode and scale through its id and back: kwinCurrentMode gives the id, kwinModeChoice
// must return the same mode index and scale, and modeChange to it must ask for nothing. The count
// of 14 is taken first, while the scale is one of the seven listed; the later case at 1.1 is
// outside that list.
TEST(KWinModes, EachModeIsListedAtItsScalesAndTheCurrentOneIsFound) {
  auto state = output(7, "DP-1", 0, 0);
  const auto modes = kwinModes(state);
  // 1920 wide at 1, 1.25, 1.5, 1.75, 2, 2.5, 3; 1280 the same.
  ASSERT_EQ(modes.size(), 14u);
  // points is the width the desktop sees, the pixel width divided by the scale without its
  // fraction: 1280 / 1.5 = 853.33 gives 853, and 1920 / 1.1 = 1745.45 gives 1745. hiDPI is
  // expected as soon as the two widths differ, even at 1.1.
  struct Case {
    const char* name;
    double scale;
    std::size_t mode;
    std::int64_t points, pixels;
    bool hiDPI;
  };
  const std::vector<Case> cases{
      {"scale 1 is the mode itself", 1.0, 0, 1920, 1920, false},
      {"1.25 shows fewer points", 1.25, 0, 1536, 1920, true},
      {"2 is half the points", 2.0, 0, 960, 1920, true},
      {"the second mode at 1.5", 1.5, 1, 853, 1280, true},
      {"a scale the settings do not list is listed as the current one", 1.1, 0, 1745, 1920, true},
  };
  for (const auto& [name, scale, mode, points, pixels, hiDPI] : cases) {
    // One state is reused for all cases, so scale and mode are both set before anything is read;
    // leaving one out would carry over the value of the case before.
    state.scale = scale;
    state.currentMode = mode;
    const auto current = kwinCurrentMode(state);
    ASSERT_TRUE(current) << name;
    EXPECT_EQ(current->width, points) << name;
    EXPECT_EQ(current->pixelWidth, pixels) << name;
    EXPECT_EQ(current->isHiDPI(), hiDPI) << name;
    // The id stands for that mode at that scale, and a change to it changes nothing.
    const auto choice = kwinModeChoice(state, current->id);
    ASSERT_TRUE(choice) << name;
    EXPECT_EQ(choice->mode, mode) << name;
    // The scale comes back out of an integer id, so it is compared with a tolerance instead of bit
    // for bit.
    EXPECT_NEAR(choice->scale, scale, 1e-9) << name;
    // An empty configuration means there is nothing to send, while an empty optional means the id
    // was refused. The comparison fails on a refusal, so this line also proves that the id was
    // accepted.
    EXPECT_EQ(kwin::modeChange(state, current->id), KWinConfiguration{}) << name;
    // Every listed id is one of the device's modes at a scale.
    for (const auto& listed : kwinModes(state)) EXPECT_TRUE(kwinModeChoice(state, listed.id)) << name;
  }
  // 0 is no mode's id, which lets find in the next test return 0 for "not found".
  EXPECT_FALSE(kwinModeChoice(state, 0));
  EXPECT_FALSE(kwinModeChoice(state, 3 * kwin::scaleSlots));  // a third mode it does not have
  EXPECT_FALSE(kwin::modeChange(state, 99 * kwin::scaleSlots));
}

TEST(KWinModes, AModeAtAScaleIsOneConfigurationOfModeAndScale) {
  const auto state = output(7, "DP-1", 0, 0);
  // Both widths are needed to tell the modes apart: 1280 points are 1920 pixels at 1.5 as well as
  // 1280 pixels at 1, and 640 points are 1920 at 3 as well as 1280 at 2.
  const auto find = [&](std::int64_t points, std::int64_t pixels) {
    for (const auto& mode : kwinModes(state))
      if (mode.width == points && mode.pixelWidth == pixels) return mode.id;
    return 0;
  };
  struct Case {
    const char* name;
    std::int64_t points, pixels;
    KWinConfiguration expected;
  };
  // Only what differs from the current 1920 pixels at scale 1 is requested. 640 points on 1280
  // pixels needs the second mode and scale 2, so two requests are expected, the mode before the
  // scale.
  const std::vector<Case> cases{
      {"scale only", 1536, 1920, {KWinRequest::scaled(7, 1.25)}},
      {"mode only", 1280, 1280, {KWinRequest::mode(7, 1)}},
      {"both", 640, 1280, {KWinRequest::mode(7, 1), KWinRequest::scaled(7, 2.0)}},
  };
  for (const auto& [name, points, pixels, expected] : cases) {
    const auto id = find(points, pixels);
    ASSERT_NE(id, 0) << name;
    EXPECT_EQ(kwin::modeChange(state, id), expected) << name;
  }
}

// Checks which devices are listed, in what order, and which one is main, then that ids, hardware
// keys and names agree with those made from connector name and EDID alone.
TEST(KWinDisplayList, ListsTheEnabledDevicesByPriorityWithTheIdsOfTheOtherWorlds) {
  // Only the left device gets an EDID, so identities with one and identities by connector name
  // alone are both covered.
  const auto edid = testing::edidFixture("Digital_HP_HPN3485_9016C35828FB").bytes;
  auto left = output(3, "DP-1", 0, 0);
  left.edid = edid;
  auto right = output(4, "HDMI-A-1", 1920, 0);
  auto off = output(5, "DP-2", 3840, 0);
  off.enabled = false;
  // Stands left of the origin, so a main display chosen as the leftmost one would fail the case
  // without priorities, where DP-1 at 0, 0 is expected.
  auto panel = output(6, "eDP-1", -1920, 0);
  struct Case {
    const char* name;
    std::vector<std::uint32_t> priorities;  // left, right, off, panel
    std::vector<std::string> listed;
    std::string main;
  };
  // In the first case the switched-off device shares priority 3 with the panel and must still be
  // left out. In the last one 0 has to sort after 1: a plain ascending sort would put the panel at
  // the end.
  const std::vector<Case> cases{
      {"in priority order", {2, 1, 3, 3}, {"HDMI-A-1", "DP-1", "eDP-1"}, "HDMI-A-1"},
      {"no order told: the devices' order, main at the origin", {0, 0, 0, 0}, {"DP-1", "HDMI-A-1", "eDP-1"}, "DP-1"},
      {"told ones before untold ones", {0, 0, 0, 1}, {"eDP-1", "DP-1", "HDMI-A-1"}, "eDP-1"},
  };
  for (const auto& [name, priorities, listed, main] : cases) {
    // The devices are copied for each case, so the priorities written below do not reach the next
    // one.
    std::vector<KWinOutputState> outputs{left, right, off, panel};
    for (std::size_t i = 0; i < outputs.size(); ++i) outputs[i].priority = priorities[i];
    DisplayIDs ids;
    const auto list = kwinDisplayList(outputs, ids);
    std::vector<std::string> names;
    for (const auto* shown : list.online) names.push_back(shown->name);
    EXPECT_EQ(names, listed) << name;
    ASSERT_TRUE(list.main()) << name;
    EXPECT_EQ(list.main()->name, main) << name;
    // The same ids, keys and names as the X server's and the kernel's lists give these monitors.
    DisplayIDs others;
    // The second DisplayIDs sees only connector names and EDIDs, so equal ids show that KWin's
    // global numbers 3, 4 and 5 play no part in them. The map is looked up by those globals.
    EXPECT_EQ(list.ids.at(3), others.idFor("DP-1", edid)) << name;
    EXPECT_EQ(list.ids.at(4), others.idFor("HDMI-A-1", {})) << name;
    EXPECT_EQ(list.ids.at(5), others.idFor("DP-2", {})) << name;  // switched off, still known
    // Without a name of the user's, the display takes its system name from the identity; the last
    // check of the loop passes one, and it wins.
    const auto shown = kwinDisplay(left, list.ids.at(3), std::nullopt);
    EXPECT_EQ(shown.name(), systemNameOf(outputIdentityOf("DP-1", edid), "DP-1", false)) << name;
    EXPECT_EQ(hardwareKeyOf(left.identity()), hardwareKeyOf(outputIdentityOf("DP-1", edid))) << name;
    // The panel has no EDID, so being built in must be recognised without one.
    EXPECT_TRUE(kwinDisplay(panel, list.ids.at(6), std::nullopt).isBuiltIn()) << name;
    EXPECT_EQ(kwinDisplay(right, list.ids.at(4), std::string("Справа")).name(), "Справа") << name;
  }
}

// Compares the requests made for moves, turns, switching and the main display. The last argument
// of enableChange and mainChange is the version of KWin's interface: from 3 on the order is sent
// as priorities, at 2 there is only a primary output.
TEST(KWinChanges, PlacesTurnsSwitchesAndTheMainDisplay) {
  auto row = inARow();
  auto& a = std::get<0>(row);
  auto& b = std::get<1>(row);
  auto& c = std::get<2>(row);
  // The third device is switched off but keeps its place at 3840, 0, so it can be switched on
  // again there. Its priority of 0 leaves it out of the order.
  c.enabled = false;
  c.priority = 0;
  const std::vector<KWinOutputState> outputs{a, b, c};
  struct Case {
    const char* name;
    KWinConfiguration made;
    KWinConfiguration expected;
  };
  // Moving device 2 to -1920, -100 makes that the desktop's top left corner, so everything shifts
  // by 1920, 100: device 1 goes to 1920, 100 and device 2 to 0, 0. The switched-off device gets no
  // request. At version 3 switching sends the whole order anew, with a device switched off placed
  // behind those still on.
  const std::vector<Case> cases{
      {"a move names only what moves", kwin::placeChange(outputs, {{2, {1920, 300}}}), {KWinRequest::position(2, 1920, 300)}},
      {"a move left of the desktop moves it back to start at 0, 0",
       kwin::placeChange(outputs, {{2, {-1920, -100}}}),
       {KWinRequest::position(1, 1920, 100), KWinRequest::position(2, 0, 0)}},
      {"a place where it stands is no change", kwin::placeChange(outputs, {{1, {0, 0}}}), {}},
      {"a quarter turn", *kwin::turnChange(b, 90), {KWinRequest::turn(2, 1)}},
      {"half a turn", *kwin::turnChange(b, 180), {KWinRequest::turn(2, 2)}},
      {"the turn it has", *kwin::turnChange(b, 0), {}},
      {"off", kwin::enableChange(outputs, 2, false, 2), {KWinRequest::enable(2, false)}},
      {"off: the others' order without it",
       kwin::enableChange(outputs, 1, false, 3),
       {KWinRequest::enable(1, false), KWinRequest::priorityOf(2, 1), KWinRequest::priorityOf(1, 2),
        KWinRequest::priorityOf(3, 3)}},
      {"on where it stood, nobody there now", kwin::enableChange(outputs, 3, true, 2), {KWinRequest::enable(3, true)}},
      {"on: last in the order",
       kwin::enableChange(outputs, 3, true, 3),
       {KWinRequest::enable(3, true), KWinRequest::priorityOf(1, 1), KWinRequest::priorityOf(2, 2),
        KWinRequest::priorityOf(3, 3)}},
      {"on where another stands now: right of the others",
       kwin::enableChange(std::vector<KWinOutputState>{a, b, [&] {
                                                         // Puts the switched-off device where device 2
                                                         // stands, from 1920 to 3840. Switching it on must
                                                         // then also move it to 3840, the first free place to
                                                         // the right.
                                                         auto moved = c;
                                                         moved.x = 1920;
                                                         return moved;
                                                       }()},
                          3, true, 2),
       {KWinRequest::enable(3, true), KWinRequest::position(3, 3840, 0)}},
      {"already on", kwin::enableChange(outputs, 1, true, 3), {}},
      {"the main display by priority", *kwin::mainChange(outputs, 2, 3),
       {KWinRequest::priorityOf(2, 1), KWinRequest::priorityOf(1, 2), KWinRequest::priorityOf(3, 3)}},
      {"the primary output where the compositor has no priorities", *kwin::mainChange(outputs, 2, 2),
       {KWinRequest::primary(2)}},
  };
  for (const auto& [name, made, expected] : cases) EXPECT_EQ(made, expected) << name;
  EXPECT_FALSE(kwin::mainChange(outputs, 2, 1)) << "no main display below version 2";
  // Only 0, 90, 180 and 270 are turns. -90 and 360 are refused and not wrapped round to 270 and 0.
  for (const std::int64_t refused : {45, -90, 360}) EXPECT_FALSE(kwin::turnChange(b, refused)) << refused;
}

TEST(KWinFrames, AFrameIsInPointsAndTurnsWithTheOutput) {
  auto state = output(1, "DP-1", 100, 50);
  struct Case {
    const char* name;
    double scale;
    std::int32_t transform;
    Rect frame;
  };
  const std::vector<Case> cases{
      {"as it is", 1, 0, Rect(100, 50, 1920, 1080)},
      {"scaled", 1.25, 0, Rect(100, 50, 1536, 864)},
      {"a quarter turn stands it up", 1, 1, Rect(100, 50, 1080, 1920)},
      {"upside down", 2, 2, Rect(100, 50, 960, 540)},
  };
  for (const auto& [name, scale, transform, frame] : cases) {
    state.scale = scale;
    state.transform = transform;
    EXPECT_EQ(state.frame(), frame) << name;
  }
  // Transforms 4 to 7 are the same turns mirrored. degreesOf drops the mirroring, so turning its
  // result back with transformOf loses the flip.
  for (const auto& [degrees, transform] : std::map<std::int64_t, std::int32_t>{{0, 0}, {90, 1}, {180, 2}, {270, 3}}) {
    EXPECT_EQ(kwin::transformOf(degrees), transform);
    EXPECT_EQ(kwin::degreesOf(transform), degrees);
    EXPECT_EQ(kwin::degreesOf(transform + 4), degrees) << "flipped";
  }
}

// The RGB range and overscan only where the device offers them; the other formats never.
TEST(KWinSignal, RangeAndOverscanWhereTheDeviceOffersThem) {
  // These two modes are all a capable device lists, and they serve as expected values in both
  // tables below.
  const auto full = kwin::rgbMode(kwin::RgbRange::full), limited = kwin::rgbMode(kwin::RgbRange::limited);
  EXPECT_TRUE(full.isRGB() && full.isFullRange() && !full.isHDR());
  EXPECT_TRUE(limited.isRGB() && !limited.isFullRange());
  auto plain = output(9, "DP-1", 0, 0);
  auto capable = plain;
  // Capabilities are bits, so both are combined here; plain keeps none and shows that a range or
  // overscan value alone offers nothing.
  capable.capabilities = kwin::capabilityRgbRange | kwin::capabilityOverscan;
  capable.overscan = 5;
  struct Case {
    const char* name;
    KWinOutputState state;
    std::uint32_t range;
    std::vector<DisplayColorMode> modes;
    std::optional<DisplayColorMode> current;
    std::optional<Underscan> underscan;
  };
  // The number is the device's range: 0 automatic, 1 full, 2 limited. Automatic has no colour mode
  // of its own and shows as full, so reading the mode back cannot tell 0 from 1.
  const std::vector<Case> cases{
      {"no capability: nothing to show", plain, 1, {}, std::nullopt, std::nullopt},
      {"automatic shows as full", capable, 0, {full, limited}, full, Underscan{5, {0, 100}}},
      {"full", capable, 1, {full, limited}, full, Underscan{5, {0, 100}}},
      {"limited", capable, 2, {full, limited}, limited, Underscan{5, {0, 100}}},
  };
  // The bindings are copies, not const references, because the range is written into the state
  // before it is read.
  for (auto [name, state, range, modes, current, underscan] : cases) {
    state.rgbRange = range;
    EXPECT_EQ(kwin::colorModesOf(state), modes) << name;
    EXPECT_EQ(kwin::colorModeOf(state), current) << name;
    EXPECT_EQ(kwin::underscanOf(state), underscan) << name;
  }
  struct Change {
    const char* name;
    std::optional<KWinConfiguration> made, expected;
  };
  // The changes start from automatic; withRange takes the state by value, so a case that needs
  // limited leaves this one alone.
  capable.rgbRange = 0;
  const auto withRange = [](KWinOutputState state, std::uint32_t range) {
    state.rgbRange = range;
    return state;
  };
  const DisplayColorMode yuv{8, 1, 0, 1}, deep{10, 1, 0, 0};
  // The third argument of colorModeChange says the range was automatic before: going back to full
  // then restores automatic instead of fixing full, while limited is sent the same either way.
  // Overscan becomes a whole percentage no higher than 100, so 12.4 gives 12 and 250 gives 100;
  // NaN is refused, since no limit can bring it into range.
  const std::vector<Change> changes{
      {"limited", kwin::colorModeChange(capable, limited), KWinConfiguration{KWinRequest::range(9, kwin::RgbRange::limited)}},
      {"full where automatic shows it: nothing", kwin::colorModeChange(capable, full), KWinConfiguration{}},
      {"full back from limited where it was automatic: automatic again",
       kwin::colorModeChange(withRange(capable, 2), full, true),
       KWinConfiguration{KWinRequest::range(9, kwin::RgbRange::automatic)}},
      {"full from limited", kwin::colorModeChange(withRange(capable, 2), full),
       KWinConfiguration{KWinRequest::range(9, kwin::RgbRange::full)}},
      {"limited where it was automatic", kwin::colorModeChange(capable, limited, true),
       KWinConfiguration{KWinRequest::range(9, kwin::RgbRange::limited)}},
      {"YCbCr is not the device's", kwin::colorModeChange(capable, yuv), std::nullopt},
      {"nor ten bits", kwin::colorModeChange(capable, deep), std::nullopt},
      {"nor any range without the capability", kwin::colorModeChange(plain, full), std::nullopt},
      {"overscan 12 %", kwin::underscanChange(capable, 12.4), KWinConfiguration{KWinRequest::overscanOf(9, 12)}},
      {"past the end: 100 %", kwin::underscanChange(capable, 250), KWinConfiguration{KWinRequest::overscanOf(9, 100)}},
      {"what it has", kwin::underscanChange(capable, 5), KWinConfiguration{}},
      {"not a number", kwin::underscanChange(capable, std::nan("")), std::nullopt},
      {"no overscan without the capability", kwin::underscanChange(plain, 10), std::nullopt},
  };
  for (const auto& [name, made, expected] : changes) EXPECT_EQ(made, expected) << name;
}

// HDR only where the device has it and the configuration bound can switch it (Plasma 6); the SDR
// brightness the device has goes with switching it on.
TEST(KWinHDR, SwitchableWhereTheDeviceHasItAndTheConfigurationCarriesIt) {
  auto plain = output(4, "DP-1", 0, 0);
  plain.highDynamicRange = true;  // told without the capability: not believed
  auto capable = output(4, "DP-1", 0, 0);
  capable.capabilities = kwin::capabilityHighDynamicRange;
  auto on = capable;
  on.highDynamicRange = true;
  // Already on, so asking for on again sends nothing, not even this brightness.
  on.sdrBrightness = 300;
  auto told = capable;
  told.sdrBrightness = 250;
  auto wide = capable;
  wide.capabilities = kwin::capabilityWideColorGamut;  // a wide gamut alone is no HDR
  wide.highDynamicRange = true;
  struct Case {
    const char* name;
    KWinOutputState state;
    std::uint32_t version;
    bool switchable, isOn;
    std::optional<KWinConfiguration> switchOn, switchOff;
  };
  // Switching needs the capability and version 4 or later; reading needs the capability and the
  // device's flag, but no version. That is why the last case reads as on at version 3 and yet
  // refuses both changes. A change to the state it already has is an empty configuration, not a
  // refusal.
  const std::vector<Case> cases{
      {"no capability (Plasma 5.27's devices)", plain, 4, false, false, std::nullopt, std::nullopt},
      {"a wide gamut without HDR", wide, 4, false, false, std::nullopt, std::nullopt},
      {"capable, but the configuration is too old", capable, 3, false, false, std::nullopt, std::nullopt},
      {"capable and off", capable, 4, true, false, KWinConfiguration{KWinRequest::hdr(4, true)}, KWinConfiguration{}},
      {"off with an SDR brightness told: it goes with switching on", told, 4, true, false,
       KWinConfiguration{KWinRequest::hdr(4, true), KWinRequest::sdrBrightnessOf(4, 250)}, KWinConfiguration{}},
      {"on", on, 5, true, true, KWinConfiguration{}, KWinConfiguration{KWinRequest::hdr(4, false)}},
      {"on, but not switchable here: still read as on", on, 3, false, true, std::nullopt, std::nullopt},
  };
  for (const auto& [name, state, version, switchable, isOn, switchOn, switchOff] : cases) {
    EXPECT_EQ(kwin::hdrSwitchable(state, version), switchable) << name;
    EXPECT_EQ(kwin::hdrOn(state), isOn) << name;
    EXPECT_EQ(kwin::hdrChange(state, true, version), switchOn) << name;
    EXPECT_EQ(kwin::hdrChange(state, false, version), switchOff) << name;
  }
  // Switching HDR moves nothing on a settled desktop.
  const auto [a, b, c] = inARow();
  const std::vector<KWinOutputState> outputs{a, b, c};
  // HDR changes no size, so settling must return the request alone, with no positions added.
  EXPECT_EQ(kwin::settledChange(outputs, {KWinRequest::hdr(2, true)}), KWinConfiguration{KWinRequest::hdr(2, true)});
}

// A device mirrors the one its replication source names by uuid, told and set only where both the
// device and the management versions bound have it; stopping sends an empty source.
TEST(KWinMirroring, TheReplicationSourceIsReadAndSetWhereBothVersionsCarryIt) {
  // The bindings are copies of the row's devices and can be changed here; the uuids are set before
  // the variants of b are copied from it.
  auto [a, b, c] = inARow();
  a.uuid = "uuid-a";
  b.uuid = "uuid-b";
  c.uuid = "";  // told none: cannot be named as a source
  auto mirror = b;
  mirror.replicationSource = "uuid-a";
  auto lost = b;
  lost.replicationSource = "uuid-gone";
  auto itself = b;
  itself.replicationSource = "uuid-b";

  struct Read {
    const char* name;
    KWinOutputState state;
    // Compared as an address: mirrorSourceOf has to return the element of the list it was given,
    // not a copy, so the result is good only as long as that list lives and is not resized.
    const KWinOutputState* source;
  };
  const std::vector<KWinOutputState> plain{a, b, c};
  for (const auto& [name, state, source] : std::vector<Read>{{"mirrors none", b, nullptr},
                                                             {"mirrors the first", mirror, &plain[0]},
                                                             {"a source not among the devices", lost, nullptr},
                                                             {"itself", itself, nullptr}})
    EXPECT_EQ(kwin::mirrorSourceOf(plain, state), source) << name;

  struct Change {
    const char* name;
    std::vector<KWinOutputState> outputs;
    std::uint32_t output;
    std::optional<std::uint32_t> master;
    std::uint32_t device, management;
    std::optional<KWinConfiguration> expected;
  };
  const std::vector<KWinOutputState> mirrored{a, mirror, c};
  // Both versions must be at least 13, for stopping as well as starting; a 12 on either side
  // refuses. No master means stop. A device that is itself a mirror can still be a master, as
  // device 2 is for device 3. Asking for what already holds gives an empty configuration, while an
  // unknown device, a master without a uuid or the device itself is refused.
  const std::vector<Change> cases{
      {"mirror", plain, 2, 1, 13, 13, KWinConfiguration{KWinRequest::replicate(2, "uuid-a")}},
      {"stop", mirrored, 2, std::nullopt, 13, 13, KWinConfiguration{KWinRequest::replicate(2, "")}},
      {"another master", mirrored, 3, 2, 13, 13, KWinConfiguration{KWinRequest::replicate(3, "uuid-b")}},
      {"already mirroring it", mirrored, 2, 1, 13, 13, KWinConfiguration{}},
      {"nothing to stop", plain, 2, std::nullopt, 13, 13, KWinConfiguration{}},
      {"devices at 12", plain, 2, 1, 12, 13, std::nullopt},
      {"management at 12", plain, 2, 1, 13, 12, std::nullopt},
      {"stopping at 12", mirrored, 2, std::nullopt, 12, 12, std::nullopt},
      {"Plasma 5.27's versions", plain, 2, 1, 2, 3, std::nullopt},
      {"an unknown master", plain, 2, 9, 13, 13, std::nullopt},
      {"an unknown device", plain, 9, 1, 13, 13, std::nullopt},
      {"a master without a uuid", plain, 2, 3, 13, 13, std::nullopt},
      {"itself", plain, 2, 2, 13, 13, std::nullopt},
  };
  for (const auto& [name, outputs, output, master, device, management, expected] : cases)
    EXPECT_EQ(kwin::mirrorChange(outputs, output, master, device, management), expected) << name;

  // A mirror takes no place of its own: one standing on its source is not moved off it by a later
  // change; one that starts mirroring leaves its place to the others, one that stops takes one again.
  auto onTop = mirror;
  // Lays the mirror exactly over its source and moves the third device up to 1920, beside the
  // source, as if the mirror were not there. If mirrors were counted, this layout would be an
  // overlap, and the turn below would bring extra moves.
  onTop.x = 0;
  auto next = c;
  next.x = 1920;
  const std::vector<KWinOutputState> stacked{a, onTop, next};
  const KWinConfiguration turn{KWinRequest::turn(3, 1)};
  EXPECT_EQ(kwin::settledChange(stacked, turn), turn);
  // Device 2 gives up 1920 to 3840 once it mirrors, so device 3 closes the gap and moves from 3840
  // to 1920.
  EXPECT_EQ(kwin::settledChange(plain, {KWinRequest::replicate(2, "uuid-a")}),
            (KWinConfiguration{KWinRequest::replicate(2, "uuid-a"), KWinRequest::position(3, 1920, 0)}));
  // Once it stops, device 2 overlaps device 1 at 0, 0. The place to the right is taken by device
  // 3, so it goes below, at y = 1080, the height of device 1.
  EXPECT_EQ(kwin::settledChange(stacked, {KWinRequest::replicate(2, "")}),
            (KWinConfiguration{KWinRequest::replicate(2, ""), KWinRequest::position(2, 0, 1080)}));
}

// Every change leaves one connected desktop, the main display where it was.
TEST(KWinSettling, EachChangeLeavesOneConnectedDesktop) {
  // All three are on and touch each other, so each position in the expected results comes from the
  // change asked for and not from the starting layout.
  const auto [a, b, c] = inARow();
  const std::vector<KWinOutputState> outputs{a, b, c};
  struct Case {
    const char* name;
    KWinConfiguration change;
    KWinConfiguration settled;
  };
  // Positions are sent only where they end up different. Device 3 asked to 5000 is pulled back to
  // 3840, where it already stands, so even the asked request disappears. Scaling device 1 to 1.25
  // makes it 1920 / 1.25 = 1536 wide: device 2 moves to 1536 and device 3 to 1536 + 1920 = 3456.
  // With device 3 at -1920 everything shifts right by 1920, and its own request is rewritten to 0,
  // 0.
  const std::vector<Case> cases{
      {"nothing asked, nothing sent", {}, {}},
      {"a place beside the others stays", {KWinRequest::position(3, 0, 1080)},
       {KWinRequest::position(3, 0, 1080)}},
      {"a place apart from the others comes back beside them", {KWinRequest::position(3, 5000, 0)}, {}},
      {"a smaller scale closes the gap it leaves", {KWinRequest::scaled(1, 1.25)},
       {KWinRequest::scaled(1, 1.25), KWinRequest::position(2, 1536, 0), KWinRequest::position(3, 3456, 0)}},
      {"one switched off in the middle: the next moves up", {KWinRequest::enable(2, false)},
       {KWinRequest::enable(2, false), KWinRequest::position(3, 1920, 0)}},
      {"a place left of the main display: the desktop starts at 0, 0 again",
       {KWinRequest::position(3, -1920, 0)},
       {KWinRequest::position(1, 1920, 0), KWinRequest::position(2, 3840, 0), KWinRequest::position(3, 0, 0)}},
  };
  for (const auto& [name, change, settled] : cases) EXPECT_EQ(kwin::settledChange(outputs, change), settled) << name;
}

}  // namespace
}  // namespace tarnivox
