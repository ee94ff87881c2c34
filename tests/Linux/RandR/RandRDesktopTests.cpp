// The desktop stays one connected whole through the changes the X world makes: a display whose
// mode shrinks or grows, a display that mirrors another of a different size and stops again, a
// display dropped away from the others. Three outputs as on a desk with a large main monitor:
// DUMMY0 2560×1440 (primary) and DUMMY1 and DUMMY2 at 1920×1080, every effect read back with
// xrandr.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Entities/Arrangement/Arrangement.hpp"
#include "Linux/RandR/RandRChange.hpp"
#include "Linux/RandR/RandRDesktopLayout.hpp"
#include "Linux/RandR/RandRMirrorModes.hpp"
#include "RandRFixture.hpp"

namespace tarnivox {
namespace {

using testing::RandRFixture;

// Where each of the three outputs stands, as xrandr lists it.
struct Desktop {
  Rect dummy0, dummy1, dummy2;
  friend bool operator==(const Desktop&, const Desktop&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& rect) {
  return out << rect.width() << "x" << rect.height() << "+" << rect.minX() << "+" << rect.minY();
}
std::ostream& operator<<(std::ostream& out, const Desktop& desktop) {
  return out << "DUMMY0 " << desktop.dummy0 << ", DUMMY1 " << desktop.dummy1 << ", DUMMY2 " << desktop.dummy2;
}

// The settled layout, without a server: CRTC n shows output 10 + n; output 10 is primary.
TEST(RandRDesktopLayoutTest, MirrorSetsMoveAsOneTheMovedGiveWayAndTheScreenStartsAtZero) {
  const auto at = [](std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height, std::uint32_t crtc) {
    return RandRCrtcSetting{7, x, y, RandRRotation::rotate0, {10 + crtc}, width, height};
  };
  const auto layout = [](std::map<std::uint32_t, RandRCrtcSetting> crtcs) {
    RandRLayout out;
    out.crtcs = std::move(crtcs);
    out.primary = 10;
    return out;
  };
  struct Case {
    const char* name;
    RandRLayout from, to;
    std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>> places;
  };
  const std::vector<Case> cases{
      {"a mirror set apart from the main display closes up as one",
       layout({{0, at(0, 0, 1920, 1080, 0)}, {1, at(1920, 0, 1280, 720, 1)}, {2, at(1920, 0, 1280, 720, 2)}}),
       layout({{0, at(0, 0, 1600, 900, 0)}, {1, at(1920, 0, 1280, 720, 1)}, {2, at(1920, 0, 1280, 720, 2)}}),
       {{0, {0, 0}}, {1, {1600, 0}}, {2, {1600, 0}}}},
      {"a display placed left of the screen's corner: every place shifts to start at 0, 0",
       layout({{0, at(0, 0, 1920, 1080, 0)}, {1, at(1920, 0, 1280, 720, 1)}}),
       layout({{0, at(0, 0, 1920, 1080, 0)}, {1, at(-1280, 0, 1280, 720, 1)}, {3, RandRCrtcSetting{}}}),
       {{0, {1280, 0}}, {1, {0, 0}}}},
      {"a display the change moved onto another gives way to it",
       layout({{0, at(0, 0, 1920, 1080, 0)}, {1, at(1920, 0, 1280, 720, 1)}, {2, at(3200, 0, 800, 600, 2)}}),
       layout({{0, at(0, 0, 1920, 1080, 0)}, {1, at(1920, 0, 1280, 720, 1)}, {2, at(2000, 100, 800, 600, 2)}}),
       {{0, {0, 0}}, {1, {1920, 0}}, {2, {2000, 720}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto settled = settledLayout(c.from, c.to);
    for (const auto& [crtc, place] : c.places) {
      EXPECT_EQ(settled.crtcs.at(crtc).x, place.first) << crtc;
      EXPECT_EQ(settled.crtcs.at(crtc).y, place.second) << crtc;
    }
    EXPECT_EQ(settled.primary, c.to.primary);
  }
}

// The modes of a mirror set, without a server: modes 1 to 6 at 60 Hz unless said otherwise.
TEST(RandRMirrorModesTest, OneSizeForTheWholeSetTheMastersWhereEveryMirrorOffersIt) {
  RandRState state;
  const auto mode = [&](std::uint32_t id, std::uint16_t width, std::uint16_t height, std::uint16_t hTotal = 1000) {
    // 60 Hz at a total of 1000 × 1000; another total, another rate.
    state.modes[id] = RandRMode{id, "", width, height, 60'000'000, hTotal, 1000, 0};
  };
  mode(1, 2560, 1440);
  mode(2, 1920, 1080);
  mode(3, 1920, 1080, 800);  // 75 Hz
  mode(4, 1280, 720);
  mode(5, 1024, 768);
  mode(6, 1280, 1024);
  const auto output = [](std::uint32_t id, std::vector<std::uint32_t> modes) {
    RandROutput out;
    out.id = id;
    out.modes = std::move(modes);
    return out;
  };
  struct Case {
    const char* name;
    std::vector<RandROutput> outputs;  // the master's first
    std::uint32_t masterMode;
    std::optional<std::map<std::uint32_t, std::uint32_t>> modes;
  };
  const std::vector<Case> cases{
      {"the mirror offers the master's size: the master keeps its mode",
       {output(10, {1, 2, 5}), output(11, {4, 1})},
       1,
       std::map<std::uint32_t, std::uint32_t>{{10, 1}, {11, 1}}},
      {"it does not: both take the largest size they share",
       {output(10, {1, 2, 5}), output(11, {4, 2, 5})},
       1,
       std::map<std::uint32_t, std::uint32_t>{{10, 2}, {11, 2}}},
      {"of that size, the mode whose rate is nearest the master's",
       {output(10, {3, 5}), output(11, {2, 3, 5})},
       3,
       std::map<std::uint32_t, std::uint32_t>{{10, 3}, {11, 3}}},
      {"every mirror of the set offers the size",
       {output(10, {1, 2, 4}), output(11, {1, 2, 4}), output(12, {2, 4})},
       1,
       std::map<std::uint32_t, std::uint32_t>{{10, 2}, {11, 2}, {12, 2}}},
      {"no size in common: no mirror", {output(10, {1, 5}), output(11, {4, 6})}, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const RandROutput*> outputs;
    for (const auto& o : c.outputs) outputs.push_back(&o);
    EXPECT_EQ(mirrorModes(state, outputs, c.masterMode), c.modes);
  }
}

class RandRDesktopTest : public RandRFixture {
 protected:
  void SetUp() override {
    RandRFixture::SetUp();
    if (IsSkipped()) return;
    // Sizes every output can show, as monitors of these sizes offer.
    for (const auto& [width, height] : {std::pair{2560, 1440}, {1920, 1080}, {1600, 900}, {1280, 720}})
      ASSERT_TRUE(server.defineMode(width, height));
    for (const auto* output : {"DUMMY1", "DUMMY2"})
      for (const auto* mode : {"1920x1080", "1600x900", "1280x720"})
        ASSERT_TRUE(server.xrandr({"--addmode", output, mode}));
    for (const auto* mode : {"2560x1440", "1920x1080"}) ASSERT_TRUE(server.xrandr({"--addmode", "DUMMY0", mode}));
    ASSERT_TRUE(enable("DUMMY1", 1920, 1080, 2560, 0));
    ASSERT_TRUE(enable("DUMMY2", 1920, 1080, 4480, 0));
  }
  // Puts the three outputs at these modes and places, DUMMY0 primary.
  void arrange(const QString& dummy0, const QString& dummy0At, const QString& dummy1, const QString& dummy1At,
               const QString& dummy2, const QString& dummy2At) {
    ASSERT_TRUE(server.xrandr({"--output", "DUMMY0", "--mode", dummy0, "--pos", dummy0At, "--primary", "--output",
                               "DUMMY1", "--mode", dummy1, "--pos", dummy1At, "--output", "DUMMY2", "--mode", dummy2,
                               "--pos", dummy2At}));
  }
  Desktop desktop() const {
    return {listed("DUMMY0").geometry.value_or(Rect::null()), listed("DUMMY1").geometry.value_or(Rect::null()),
            listed("DUMMY2").geometry.value_or(Rect::null())};
  }
  // The mode of that size the display lists.
  static DisplayMode modeOf(const RandRDisplays& world, DisplayID display, double width, double height) {
    const auto modes = world.repository->modes(display);
    const auto found = std::find_if(modes.begin(), modes.end(), [&](const DisplayMode& mode) {
      return mode.pixelWidth == width && mode.pixelHeight == height;
    });
    EXPECT_NE(found, modes.end()) << width << "x" << height;
    return found == modes.end() ? DisplayMode{} : *found;
  }
};

TEST_F(RandRDesktopTest, AModeChangeKeepsTheDisplaysEdgeToEdge) {
  struct Case {
    const char* name;
    QString dummy1At, dummy2At;  // DUMMY0 stands at its own place: see `dummy0At`
    QString dummy0At;
    const char* output;  // the display whose mode changes
    double width, height;
    Desktop after;
  };
  const std::vector<Case> cases{
      {"the leftmost display shrinks: the main display and the one right of it close up",
       "4480x0",
       "0x0",
       "1920x0",
       "DUMMY2",
       1600,
       900,
       {{1600, 0, 2560, 1440}, {4160, 0, 1920, 1080}, {0, 0, 1600, 900}}},
      {"a display between two others shrinks: the one right of it closes up",
       "2560x0",
       "4480x0",
       "0x0",
       "DUMMY1",
       1600,
       900,
       {{0, 0, 2560, 1440}, {2560, 0, 1600, 900}, {4160, 0, 1920, 1080}}},
      {"a display below the main one shrinks: it stays under it",
       "2560x0",
       "0x1440",
       "0x0",
       "DUMMY2",
       1280,
       720,
       {{0, 0, 2560, 1440}, {2560, 0, 1920, 1080}, {0, 1440, 1280, 720}}},
      {"a display between two others grows: the one right of it makes room",
       "2560x0",
       "4160x0",
       "0x0",
       "DUMMY1",
       1920,
       1080,
       {{0, 0, 2560, 1440}, {2560, 0, 1920, 1080}, {4480, 0, 1920, 1080}}},
  };
  for (const auto& change : cases) {
    SCOPED_TRACE(change.name);
    const bool grows = change.width == 1920;
    arrange("2560x1440", change.dummy0At, grows ? "1600x900" : "1920x1080", change.dummy1At, "1920x1080",
            change.dummy2At);
    auto world = open();
    const auto display = RandRFixture::idOf(world, change.output);
    world.repository->apply(modeOf(world, display, change.width, change.height), display);
    EXPECT_EQ(desktop(), change.after);
    EXPECT_TRUE(listed("DUMMY0").primary);
  }
}

TEST_F(RandRDesktopTest, ADisplayDroppedAwayFromTheOthersComesToRestBesideThem) {
  arrange("2560x1440", "0x0", "1920x1080", "2560x0", "1920x1080", "4480x0");
  auto world = open();
  const auto dummy2 = RandRFixture::idOf(world, "DUMMY2");
  // 200 pixels right of DUMMY1 and a little lower: the nearest place touching it.
  world.arrangement->apply({{dummy2, Point{4680, 100}}});
  EXPECT_EQ(desktop(), (Desktop{{0, 0, 2560, 1440}, {2560, 0, 1920, 1080}, {4480, 100, 1920, 1080}}));
  // Below the main display, but not touching it.
  world.arrangement->apply({{dummy2, Point{300, 1600}}});
  EXPECT_EQ(desktop(), (Desktop{{0, 0, 2560, 1440}, {2560, 0, 1920, 1080}, {300, 1440, 1920, 1080}}));
}

// A display that mirrors another shows the whole of the master's picture: both show a mode of
// one size at one place. When it stops, it goes back to its own mode and to where it stood.
TEST_F(RandRDesktopTest, AMirrorOfAnotherSizeShowsTheWholePictureAndGoesBackWhenItStops) {
  struct Case {
    const char* name;
    QString dummy1Mode, dummy1At;
    // Both at the master's place, at this size.
    double width, height;
    Rect dummy2;  // while mirroring
  };
  const std::vector<Case> cases{
      {"DUMMY1 offers no 2560×1440: both show the largest size they share, and DUMMY2 closes up",
       "1280x720",
       "2560x1080",
       1920,
       1080,
       {1920, 0, 1920, 1080}},
      {"DUMMY1 offers the master's size: it takes it, and the master keeps its own",
       "1920x1080",
       "2560x1080",
       2560,
       1440,
       {2560, 0, 1920, 1080}},
  };
  // DUMMY1 at 1920x1080 takes the master's size only once its output offers it.
  for (const auto& change : cases) {
    SCOPED_TRACE(change.name);
    const bool offersMastersSize = change.width == 2560;
    if (offersMastersSize) {
      ASSERT_TRUE(server.xrandr({"--addmode", "DUMMY1", "2560x1440"}));
    }
    arrange("2560x1440", "0x0", change.dummy1Mode, change.dummy1At, "1920x1080", "2560x0");
    const auto before = desktop();
    auto world = open();
    const auto dummy0 = RandRFixture::idOf(world, "DUMMY0"), dummy1 = RandRFixture::idOf(world, "DUMMY1");

    world.arrangement->setMirror(dummy1, dummy0);
    const Rect whole(0, 0, change.width, change.height);
    EXPECT_EQ(desktop(), (Desktop{whole, whole, change.dummy2}));
    EXPECT_TRUE(listed("DUMMY0").primary);
    const auto mirrored = world.arrangement->placements();
    const auto mirror = std::find_if(mirrored.begin(), mirrored.end(), [&](const auto& p) { return p.id == dummy1; });
    ASSERT_NE(mirror, mirrored.end());
    EXPECT_EQ(mirror->mirrorOf, dummy0);
    EXPECT_EQ(Arrangement::mirrorSets(mirrored).size(), 1u);

    world.arrangement->setMirror(dummy1, std::nullopt);
    EXPECT_EQ(desktop(), before);
    EXPECT_EQ(listed("DUMMY0").currentMode, "2560x1440");
    EXPECT_EQ(listed("DUMMY1").currentMode, change.dummy1Mode.toStdString());
    EXPECT_TRUE(listed("DUMMY0").primary);
    if (offersMastersSize) {
      ASSERT_TRUE(server.xrandr({"--output", "DUMMY1", "--mode", "1920x1080"}));
      ASSERT_TRUE(server.xrandr({"--delmode", "DUMMY1", "2560x1440"}));
    }
  }
}

}  // namespace
}  // namespace tarnivox
