// The desk's gamma tables, panel brightness, light sensors and menu bar.
#include <gtest/gtest.h>

#include <cmath>

#include "System/Desk/DeskFile.hpp"
#include "System/Gamma/DisplayGamma.hpp"
#include "System/Keyboard/Accessibility.hpp"

namespace tarnivox {
namespace {

// The members are pasted in behind the modes, inside the object of display 2, so a text that is
// not empty has to begin with a comma.
Desk displayWith(const std::string& members) {
  return DeskFile::parse(R"({"displays": [{"id": 2, "modes": [{"id": 1, "width": 100, "height": 100}])" + members +
                             "}]}",
                         "/tmp");
}

TEST(DeskGamma, DisplaysHaveLinearTablesOfTheDefaultCapacity) {
  DeskState desk(displayWith(""));
  DisplayGamma gamma(desk);
  EXPECT_EQ(gamma.tableCapacity(2), 256u);
  const auto tables = *gamma.tablesInEffect(2);
  ASSERT_EQ(tables.red.size(), 256u);
  EXPECT_EQ(tables.red[255], 1);
  EXPECT_EQ(tables, ChannelTables::linear(256));
}

TEST(DeskGamma, BadGammaDescriptionsSkipTheDisplay) {
  // In order: a capacity too large, a negative one, a missing blue table, tables of three entries
  // for a capacity of two, tables of a single entry, an entry above 1, and text in place of a
  // boolean.
  const std::vector<std::string> bad = {
      R"({"capacity": 4097})",
      R"({"capacity": -1})",
      R"({"red": [0, 1], "green": [0, 1]})",
      R"({"capacity": 2, "red": [0, 0.5, 1], "green": [0, 0.5, 1], "blue": [0, 0.5, 1]})",
      R"({"red": [0], "green": [0], "blue": [0]})",
      R"({"red": [0, 1.5], "green": [0, 1], "blue": [0, 1]})",
      R"({"refuses": "yes"})",
  };
  for (const auto& gamma : bad) {
    std::vector<std::string> problems;
    const Desk desk = DeskFile::parse(
        R"({"displays": [{"id": 2, "gamma": )" + gamma + "}]}", "/tmp", &problems);
    EXPECT_TRUE(desk.displays.empty()) << gamma;
    // Exactly one problem per display, so a description with a fault shared by three tables is
    // still reported once.
    EXPECT_EQ(problems.size(), 1u) << gamma;
  }
}

TEST(DeskGamma, WritingReadingAndRestoringTables) {
  DeskState desk(displayWith(R"(, "gamma": {"capacity": 4, "red": [0, 1], "green": [0, 1], "blue": [0, 1]})"));
  DisplayGamma gamma(desk);
  float red[4] = {}, green[4] = {}, blue[4] = {};
  std::uint32_t count = 0;
  ASSERT_EQ(gamma.getTransferByTable(2, 4, red, green, blue, &count), 0);
  EXPECT_EQ(count, 2u);  // the system's own tables are shorter than the capacity

  // One entry for each case: NaN becomes 0, values below 0 become 0, values above 1 become 1, and
  // 0.5 passes unchanged.
  const float in[4] = {std::nanf(""), -1, 0.5f, 2};
  EXPECT_EQ(gamma.setTransferByTable(2, 4, in, in, in), 0);
  EXPECT_EQ(gamma.tablesInEffect(2)->red, (std::vector<float>{0, 0, 0.5f, 1}));
  ASSERT_EQ(gamma.getTransferByTable(2, 3, red, green, blue, &count), 0);
  EXPECT_EQ(count, 3u);  // no more than asked for
  // The capacity is 4, so 5 entries are too many; 1 is too few for a table, and display 9 does not
  // exist. The array holds just four floats, so the count has to be refused before the entries are
  // read.
  EXPECT_EQ(gamma.setTransferByTable(2, 5, in, in, in), DeskStatus::illegalArgument);
  EXPECT_EQ(gamma.setTransferByTable(2, 1, in, in, in), DeskStatus::illegalArgument);
  EXPECT_EQ(gamma.setTransferByTable(9, 2, in, in, in), DeskStatus::illegalArgument);
  gamma.setRefusesTables(2, true);
  // Two entries are a valid size, so this refusal comes from the display alone and has a status of
  // its own, 1000 in the journal against 1001 for bad arguments.
  EXPECT_EQ(gamma.setTransferByTable(2, 2, in, in, in), DeskStatus::failure);
  gamma.restoreColorSyncSettings();
  EXPECT_FALSE(gamma.hasWrittenTables(2));
  // Writes are recorded with display and count, whether accepted or refused. Reads leave no line.
  EXPECT_EQ(desk.journal(), (std::vector<std::string>{"gamma table 2 4", "gamma table 2 5 refused 1001",
                                                      "gamma table 2 1 refused 1001", "gamma table 9 2 refused 1001",
                                                      "gamma table 2 2 refused 1000", "restore ColorSync settings"}));
}

TEST(DeskGamma, OfflineDisplaysHaveNoTables) {
  DeskState desk(displayWith(R"(, "enabled": false)"));
  DisplayGamma gamma(desk);
  float value[2] = {0, 1};
  std::uint32_t count = 0;
  EXPECT_EQ(gamma.tableCapacity(2), 0u);
  EXPECT_NE(gamma.getTransferByTable(2, 2, value, value, value, &count), 0);
  EXPECT_NE(gamma.setTransferByTable(2, 2, value, value, value), 0);
}

TEST(DeskFacilities, BuiltInPanelsHaveABrightnessControlByDefault) {
  const Desk desk = DeskFile::builtIn("/tmp");
  // Display 1 is built in and gets the default control without asking for one; display 2 has none
  // unless its description names it, as below.
  EXPECT_EQ(desk.display(1)->panel, PanelBrightness{});
  EXPECT_FALSE(desk.display(2)->panel);
  const Desk described = displayWith(R"(, "panelBrightness": {"level": 0.25, "canChange": false, "setStatus": -3})");
  // The third field is left out of the description and stays 0, while a set status of -3 is read
  // as given.
  EXPECT_EQ(described.display(2)->panel, (PanelBrightness{0.25f, false, 0, -3}));
}

TEST(DeskFacilities, LightSensorsAreNumberedAndBadOnesSkipped) {
  std::vector<std::string> problems;
  const Desk desk = DeskFile::parse(R"({"lightSensors": [{"lux": [1, null]}, {"lux": "bright"}, {"usages": [[1]]},
                                      {"properties": {"Built-In": true}}], "lidClosed": false})",
                                    "/tmp", &problems);
  ASSERT_EQ(desk.lightSensors.size(), 2u);
  EXPECT_EQ(problems.size(), 2u);
  EXPECT_EQ(desk.lightSensors[0].lux, (std::vector<std::optional<double>>{1.0, std::nullopt}));
  // This sensor is fourth in the file but gets number 2, so the numbers count the sensors that
  // were kept and not their places in the list.
  EXPECT_EQ(desk.lightSensors[1].registryID, 2u);
  EXPECT_EQ(desk.lidClosed, false);
}

TEST(DeskFacilities, FollowingTheFileTakesNewSensorsLidAndMenuBar) {
  DeskState desk(DeskFile::parse(R"({"lightSensors": [{"lux": 5}]})", "/tmp"));
  // Marks the live sensor with state that no file describes, to show later whether the sensor was
  // kept or replaced.
  desk.modify([](Desk& live, auto&) { live.lightSensors[0].nextReading = 1; });
  desk.followFile(DeskFile::parse(R"({"lightSensors": [{"lux": 5}], "menuBar": {"hidden": true}})", "/tmp"));
  EXPECT_EQ(desk.snapshot().lightSensors[0].nextReading, 1u);  // unchanged sensors keep their state
  // The new reading replaces the sensor. This file no longer mentions the menu bar, so that
  // returns to its default instead of staying hidden.
  desk.followFile(DeskFile::parse(R"({"lightSensors": [{"lux": 9}], "lidClosed": true})", "/tmp"));
  const Desk now = desk.snapshot();
  EXPECT_EQ(now.lightSensors[0].lux, (std::vector<std::optional<double>>{9.0}));
  EXPECT_EQ(now.lidClosed, true);
  EXPECT_FALSE(now.menuBar.hidden);
}

TEST(DeskKeyboardFile, ReadsTheKeyboardAndFollowsItOnlyWhenItsDescriptionChanges) {
  DeskState desk(DeskFile::parse(R"({"keyboard": {"accessibility": false,
      "systemShortcuts": [{"enabled": true, "keyCode": 2, "modifiers": 67840}],
      "heldByOthers": [{"keyCode": 96, "modifiers": 4096}]}})", "/tmp"));
  const auto keyboard = desk.snapshot().keyboard;
  EXPECT_FALSE(Accessibility::isProcessTrusted(desk));
  EXPECT_EQ(keyboard.systemShortcuts.size(), 1u);
  EXPECT_EQ(keyboard.heldByOthers, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{96, 4096}}));
  EXPECT_TRUE(Accessibility::isProcessTrusted(DeskState(DeskFile::parse("{}", "/tmp"))));
  // A bad keyboard makes the whole parse throw, unlike a bad display or sensor, which is skipped
  // and reported.
  EXPECT_THROW(DeskFile::parse(R"({"keyboard": {"accessibility": 1}})", "/tmp"), DecodingError);

  // The user grants the permission; a file that describes the keyboard as before keeps it.
  Accessibility::setProcessTrusted(desk, true);
  desk.followFile(DeskFile::parse(R"({"keyboard": {"accessibility": false,
      "systemShortcuts": [{"enabled": true, "keyCode": 2, "modifiers": 67840}],
      "heldByOthers": [{"keyCode": 96, "modifiers": 4096}]}})", "/tmp"));
  EXPECT_TRUE(Accessibility::isProcessTrusted(desk));
  // Accessibility is false in this file as in the last, but the two lists are gone, so the
  // description differs. The keyboard is then replaced as a whole, and the permission granted at
  // run time goes with it.
  desk.followFile(DeskFile::parse(R"({"keyboard": {"accessibility": false}})", "/tmp"));
  EXPECT_FALSE(Accessibility::isProcessTrusted(desk));
  EXPECT_TRUE(desk.snapshot().keyboard.heldByOthers.empty());
}

}  // namespace
}  // namespace tarnivox
