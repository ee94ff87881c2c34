/*
 * Checks listing, reading and choosing a display's reference modes through
 * MonitorPanelReferenceModes. The service works on a MonitorPanel, which works on the simulated
 * desk, so changing the desk between calls changes the next answer. Displays without presets and
 * selectors that are unavailable lead to empty or false answers, with at most a log line.
 */
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Platform/Display/MonitorPanelReferenceModes.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

// Each member refers to the one before it, so desk, panel and service must keep this order.
class ReferenceModesTest : public ::testing::Test {
 protected:
  DeskState desk{DeskFile::builtIn("/tmp")};
  MonitorPanel panel{desk};
  MonitorPanelReferenceModes service{panel};
  ScopedLogCapture log;
};

TEST_F(ReferenceModesTest, ListsUsablePresetsWithMadeUpNamesForUnnamedOnes) {
  desk.modify([](Desk& d, auto&) {
    // Positions in this list are not preset indexes: the entry at position 1 has index 2, which is
    // why 2 is absent from the result.
    auto& presets = d.display(1)->presets;
    presets[1].valid = false;
    presets[2].lacks = {"presetName"};
  });
  const auto modes = service.modes(1);
  std::vector<std::pair<std::int64_t, std::string>> listed;
  for (const auto& mode : modes) listed.push_back({mode.index(), mode.name()});
  // A preset without a name is called by its index, "#5" for index 5.
  EXPECT_EQ(listed, (std::vector<std::pair<std::int64_t, std::string>>{
                        {1, "XDR Display (P3-1600 nits)"}, {4, "Photography (P3-D65)"}, {5, "#5"}}));
  EXPECT_EQ(service.activeMode(1), 1);
}

TEST_F(ReferenceModesTest, ChoosingAPresetLogsItAndUnknownIndexesAnswerFalseQuietly) {
  EXPECT_TRUE(service.setMode(4, 1));
  EXPECT_EQ(service.activeMode(1), 4);
  EXPECT_EQ(log.messages("ReferenceMode"), std::vector<std::string>{"Display 1: reference mode Photography (P3-D65)"});
  EXPECT_FALSE(service.setMode(9, 1));
  EXPECT_FALSE(service.setMode(-1, 1));
  // Still one message, so the two unknown indexes left no trace, unlike the refusal below.
  EXPECT_EQ(log.messages("ReferenceMode").size(), 1u);
  desk.modify([](Desk& d, auto&) { d.display(1)->presets[1].refuses = true; });
  EXPECT_FALSE(service.setMode(2, 1));
  EXPECT_EQ(log.messages("ReferenceMode").back(), "Display 1 refused reference mode 2");
  EXPECT_EQ(service.activeMode(1), 4);
}

TEST_F(ReferenceModesTest, DisplayWithoutPresetsHasNone) {
  EXPECT_TRUE(service.modes(2).empty());
  EXPECT_FALSE(service.activeMode(2));
  EXPECT_FALSE(service.setMode(1, 2));
  desk.modify([](Desk& d, auto&) { d.display(1)->hasPresets = false; });
  EXPECT_TRUE(service.modes(1).empty());
  EXPECT_FALSE(service.activeMode(1));
  EXPECT_FALSE(service.setMode(1, 1));
}

TEST_F(ReferenceModesTest, MissingManagerIsLoggedOncePerRunAndMissingSelectorsPerLookup) {
  {
    DeskState bare(DeskFile::builtIn("/tmp"));
    bare.setMissing("MPDisplayMgr.displayWithID:");
    MonitorPanel missing(bare);
    MonitorPanelReferenceModes modes(missing);
    EXPECT_TRUE(modes.modes(1).empty());
    EXPECT_FALSE(modes.activeMode(1));
    EXPECT_FALSE(modes.setMode(1, 1));
    // Three calls, one line.
    EXPECT_EQ(log.messages("MonitorPanel"), std::vector<std::string>{"MonitorPanel MPDisplayMgr unavailable"});
  }
  // The selector is removed after the service was built, so it is noticed at the lookup.
  desk.setMissing("MPDisplay.activePreset");
  EXPECT_TRUE(service.modes(1).empty());
  EXPECT_EQ(log.messages("MonitorPanel").back(), "MPDisplay lacks activePreset");
}

}  // namespace
}  // namespace tarnivox
