// Reading GetCurrentState's reply into plain values, and building ApplyMonitorsConfig's
// configurations from a state with only the asked change in them.

#include <gtest/gtest.h>

#include <QVariantList>
#include <QVariantMap>

#include <functional>

#include "Linux/Mutter/MutterChange.hpp"
#include "Linux/Mutter/MutterState.hpp"

namespace tarnivox {
namespace {

// A reply's arguments as plainArguments() gives them.
QVariantList identity(const QString& connector) {
  // The same four strings stand at the head of a monitor's entry and inside a logical monitor's
  // list. The connector is the part that ties the two together, so the vendor, product and serial
  // can be alike for all the monitors here.
  return {connector, QString("DEL"), QString("DELL U2720Q"), QString("0x1234")};
}
QVariantList mode(const QString& id, int width, int height, QVariantList scales, bool current, bool preferred) {
  return {id, width, height, 60.0, 1.0, scales, QVariantMap{{"is-current", current}, {"is-preferred", preferred}}};
}
QVariantList monitor(const QString& connector, QVariantList modes, QVariantMap properties = {}) {
  return {QVariant(identity(connector)), modes, properties};
}
QVariantList logical(int x, int y, double scale, uint transform, bool primary, QStringList connectors) {
  QVariantList held;
  // The QVariant keeps the identity as one nested element. A bare list after << would be joined to
  // held, leaving four loose strings instead of one monitor.
  for (const auto& connector : connectors) held << QVariant(identity(connector));
  return {x, y, scale, transform, primary, held, QVariantMap{}};
}
// DP-1 (two modes, on at the left, main), HDMI-A-1 (two modes, right of it), eDP-1 off.
QVariantList reply() {
  // The numbers hang together: layout-mode 2 is the physical layout, where a monitor takes its
  // mode's pixels whatever its scale, so DP-1 covers x 0 to 2560 and HDMI-A-1 starts at exactly
  // 2560. Changing a current mode here means changing the places too.
  return {uint(7),
          QVariantList{QVariant(monitor("DP-1",
                                        {QVariant(mode("2560x1440@59.951", 2560, 1440, {1.0, 2.0}, true, true)),
                                         QVariant(mode("1920x1080@60.000", 1920, 1080, {1.0, 2.0}, false, false))},
                                        {{"display-name", QString("Dell 27\"")}, {"is-underscanning", true}})),
                       QVariant(monitor("HDMI-A-1", {QVariant(mode("1920x1200@59.950", 1920, 1200, {1.0}, true, true)),
                                                     QVariant(mode("1920x1080@60.000", 1920, 1080, {1.0}, false, false))})),
                       QVariant(monitor("eDP-1", {QVariant(mode("1920x1080@60.000", 1920, 1080, {1.0}, false, true))},
                                        {{"is-builtin", true}}))},
          QVariantList{QVariant(logical(0, 0, 1.0, 0, true, {"DP-1"})),
                       QVariant(logical(2560, 0, 1.0, 0, false, {"HDMI-A-1"}))},
          QVariantMap{{"layout-mode", uint(2)}}};
}

// The function returns a value, so it can't use ASSERT. A failed reading is reported with its
// reason and an empty state goes back, which the size checks in the tests then stop on.
MutterState state() {
  std::string why;
  const auto read = readMutterState(reply(), &why);
  EXPECT_TRUE(read) << why;
  return read.value_or(MutterState{});
}

TEST(MutterStateTest, ReadsMonitorsModesAndLogicalMonitors) {
  const auto read = state();
  EXPECT_EQ(read.serial, 7u);
  ASSERT_EQ(read.monitors.size(), 3u);
  EXPECT_EQ(read.layoutMode, MutterState::LayoutMode::physical);
  const auto& dp = read.monitors[0];
  EXPECT_EQ(dp.vendor, "DEL");
  EXPECT_EQ(dp.displayName, "Dell 27\"");
  EXPECT_EQ(dp.isUnderscanning, true);
  ASSERT_NE(dp.current(), nullptr);
  EXPECT_EQ(dp.current()->id, "2560x1440@59.951");
  EXPECT_EQ(dp.modes[1].supportedScales, (std::vector<double>{1.0, 2.0}));
  EXPECT_TRUE(read.monitors[2].isBuiltIn);
  // Its one mode is preferred but not current, and no logical monitor holds it: that is how a
  // connected monitor that is off appears.
  EXPECT_EQ(read.monitors[2].current(), nullptr);
  EXPECT_EQ(read.logicalOf("eDP-1"), nullptr);
  EXPECT_EQ(read.logicalOf("HDMI-A-1")->x, 2560);
}

TEST(MutterStateTest, RefusesMalformedRepliesWithAReason) {
  struct Case {
    const char* name;
    std::function<void(QVariantList&)> spoil;
    // A part of the message is enough: it is searched for, not compared whole.
    const char* reason;
  };
  const std::vector<Case> cases{
      {"too few arguments", [](QVariantList& r) { r.removeLast(); }, "3 arguments"},
      {"the serial as text", [](QVariantList& r) { r[0] = QString("7"); }, "the serial is not a whole number"},
      {"monitors not a list", [](QVariantList& r) { r[1] = 5; }, "the monitors is not a list"},
      {"a mode of zero width",
       [](QVariantList& r) {
         // toList() gives a copy, so the changed list has to be put back into the reply; without
         // that the case would test the good reply.
         auto monitors = r[1].toList();
         monitors[1] = monitor("HDMI-A-1", {QVariant(mode("0x0", 0, 1200, {1.0}, true, true))});
         r[1] = monitors;
       },
       "a mode's width is out of range"},
      {"a scale that is not finite",
       [](QVariantList& r) {
         // NaN is neither below nor above a bound, so a check that only refuses what is too small
         // or too large would let it through.
         auto logicals = r[2].toList();
         logicals[0] = logical(0, 0, qQNaN(), 0, true, {"DP-1"});
         r[2] = logicals;
       },
       "scale is out of range"},
      {"a transform past flipped 270°",
       [](QVariantList& r) {
         // Transforms run from 0 to 7, four plain turns and the same four flipped, so 8 is the
         // first value outside.
         auto logicals = r[2].toList();
         logicals[0] = logical(0, 0, 1.0, 8, true, {"DP-1"});
         r[2] = logicals;
       },
       "transform is out of range"},
      {"a logical monitor holding an unknown monitor",
       [](QVariantList& r) {
         auto logicals = r[2].toList();
         logicals[1] = logical(2560, 0, 1.0, 0, false, {"DP-9"});
         r[2] = logicals;
       },
       "unknown monitor DP-9"},
      {"two logical monitors holding one monitor",
       [](QVariantList& r) {
         // DP-1 is still in the first logical monitor, so both name a monitor that exists and only
         // the double holding is wrong.
         auto logicals = r[2].toList();
         logicals[1] = logical(2560, 0, 1.0, 0, false, {"DP-1"});
         r[2] = logicals;
       },
       "two logical monitors hold DP-1"},
      {"two monitors on one connector",
       [](QVariantList& r) {
         auto monitors = r[1].toList();
         monitors << monitors[0];
         r[1] = monitors;
       },
       "two monitors on DP-1"},
      {"a flag as a number",
       [](QVariantList& r) {
         auto monitors = r[1].toList();
         monitors[2] = monitor("eDP-1", {}, {{"is-builtin", 1}});
         r[1] = monitors;
       },
       "is-builtin is not true or false"},
  };
  for (const auto& [name, spoil, reason] : cases) {
    // A fresh good reply for each case, so that one case's damage can't give the reason expected
    // of another.
    auto spoilt = reply();
    spoil(spoilt);
    std::string why;
    EXPECT_FALSE(readMutterState(spoilt, &why)) << name;
    EXPECT_NE(why.find(reason), std::string::npos) << name << ": " << why;
  }
}

// Each case edits a copy of the unchanged configuration by hand and compares the whole of it, so a
// change that also touches another monitor, flag or place fails.
TEST(MutterChangeTest, PutsOnlyTheAskedChangeInTheWholeConfiguration) {
  const auto now = state();
  const auto unchanged = configOf(now);
  ASSERT_EQ(unchanged.size(), 2u);
  EXPECT_TRUE(unchanged[0].monitors[0].underscanning) << "underscanning stays as it is";
  struct Case {
    const char* name;
    MutterChange change;
    std::function<void(MutterConfig&)> expected;  // what changes in the configuration as it is
  };
  // All the changes are computed from the same state while the table is built; none builds on the
  // one before. In the case that turns eDP-1 on, 4480 is DP-1's 2560 plus HDMI-A-1's 1920.
  const std::vector<Case> cases{
      {"a smaller mode moves the display right of it along",
       withMode(now, "DP-1", "1920x1080@60.000", 1.0),
       [](MutterConfig& c) {
         // DP-1 shrinks from 2560 to 1920 wide, so its neighbour moves from 2560 to 1920 and no
         // gap stays between them.
         c[0].monitors[0].modeId = "1920x1080@60.000";
         c[1].x = 1920;
       }},
      {"scale 2 in the physical layout keeps every place",
       withMode(now, "DP-1", "2560x1440@59.951", 2.0), [](MutterConfig& c) { c[0].scale = 2; }},
      {"turning the left display makes room for it",
       withTransform(now, "DP-1", 1),
       [](MutterConfig& c) {
         // A quarter turn makes 2560x1440 stand 1440 wide, so the neighbour moves left to 1440.
         c[0].transform = 1;
         c[1].x = 1440;
       }},
      {"moving the right display above: the one at the origin becomes the main one",
       withOrigins(now, {{"HDMI-A-1", {0, 0}}, {"DP-1", {0, 1200}}}),
       [](MutterConfig& c) {
         c[0].y = 1200;
         c[0].primary = false;
         c[1].x = 0;
         c[1].primary = true;
       }},
      {"places left of the main display shift the layout to 0, 0",
       withOrigins(now, {{"HDMI-A-1", {-1920, 0}}}),
       [](MutterConfig& c) {
         // The layout has to begin at 0, so -1920 adds 1920 to both places. HDMI-A-1 lands on the
         // origin only through this shift, and DP-1 stays the main one, unlike in the case above.
         c[0].x = 1920;
         c[1].x = 0;
       }},
      {"off: the main display's place goes to the other, which becomes the main one",
       without(now, "DP-1"),
       [](MutterConfig& c) {
         // After the erase, index 0 is HDMI-A-1, so the two lines below speak of the display that
         // stays.
         c.erase(c.begin());
         c[0].x = 0;
         c[0].primary = true;
       }},
      {"on again: right of the others at its preferred mode",
       withMonitorOn(now, "eDP-1", std::nullopt),
       [](MutterConfig& c) { c.push_back({4480, 0, 1.0, 0, false, {{"eDP-1", "1920x1080@60.000", false}}}); }},
      {"mirroring at a size both offer: the master shows it too",
       withMirror(now, "HDMI-A-1", std::string("DP-1")),
       [](MutterConfig& c) {
         // HDMI-A-1 loses its own logical monitor and joins DP-1's. 1920x1080 is the one size in
         // both mode lists, so DP-1 leaves 2560x1440 for it.
         c.pop_back();
         c[0].monitors[0].modeId = "1920x1080@60.000";
         c[0].monitors.push_back({"HDMI-A-1", "1920x1080@60.000", false});
       }},
  };
  for (const auto& [name, change, expected] : cases) {
    auto wanted = unchanged;
    expected(wanted);
    ASSERT_TRUE(change.config) << name << ": " << change.refusal;
    EXPECT_EQ(*change.config, wanted) << name;
  }
  EXPECT_FALSE(withMode(now, "DP-1", "800x600@60.000", 1.0).config);
  EXPECT_FALSE(withMode(now, "eDP-1", "1920x1080@60.000", 1.0).config) << "off";
  EXPECT_FALSE(without(now, "DP-9").config);
  // Without a size both offer, they go as they are, for Mutter to judge.
  auto apart = now;
  // This drops HDMI-A-1's 1920x1080 and leaves it 1920x1200, which DP-1 doesn't have.
  apart.monitors[1].modes.pop_back();
  const auto unshared = withMirror(apart, "HDMI-A-1", std::string("DP-1"));
  ASSERT_TRUE(unshared.config);
  EXPECT_EQ(unshared.config->front().monitors[0].modeId, "2560x1440@59.951");
  EXPECT_EQ(unshared.config->front().monitors[1].modeId, "1920x1200@59.950");
}

TEST(MutterChangeTest, AMonitorLeftTouchingNoneMovesBesideTheOthers) {
  // The panel on below the right monitor, corner to corner with the left one once the right one
  // goes: Mutter would refuse that, so it moves to the nearest place beside the left one.
  auto now = state();
  // The panel is put on in both places the state records it: its mode becomes current and a
  // logical monitor holds it.
  now.monitors[2].modes[0].isCurrent = true;
  now.logicalMonitors.push_back({2560, 1200, 1.0, 0, false, {"eDP-1"}});
  const auto change = without(now, "HDMI-A-1");
  ASSERT_TRUE(change.config);
  ASSERT_EQ(change.config->size(), 2u);
  EXPECT_EQ(change.config->at(1).x, 2560);
  // DP-1 ends at x 2560 and y 1440, and the panel starts at x 2560 and y 1200, so they share an
  // edge of 240 pixels.
  EXPECT_EQ(change.config->at(1).y, 1200) << "it touched the left one already";
  now.logicalMonitors.back().y = 1440;
  const auto cornered = without(now, "HDMI-A-1");
  ASSERT_TRUE(cornered.config);
  EXPECT_EQ(cornered.config->at(1).x, 2560);
  // At y 1440 only the corners met. One pixel up gives a shared edge one pixel long, the smallest
  // move that makes them touch.
  EXPECT_EQ(cornered.config->at(1).y, 1439);
}

TEST(MutterChangeTest, TurnsAsRandRTurns) {
  for (const auto degrees : {0, 90, 180, 270}) {
    const auto transform = mutterTransform(degrees);
    ASSERT_TRUE(transform);
    EXPECT_EQ(degreesOf(*transform), degrees);
  }
  // The round trip above would also pass with 90 and 270 swapped; this pins the direction.
  EXPECT_EQ(mutterTransform(90), 1u);
  EXPECT_FALSE(mutterTransform(45));
  EXPECT_FALSE(degreesOf(5)) << "a flipped transform is no plain turn";
}

}  // namespace
}  // namespace tarnivox
