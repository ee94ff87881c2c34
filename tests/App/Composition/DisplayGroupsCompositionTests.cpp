// The arrangement and the display groups as the composition root wires them, over the built-in
// desk: the fan-out reads the arrangement, whose physical sizes the display modes use, and a
// group links its members' brightness and colour.
#include <gtest/gtest.h>

#include "App/AppComposition.hpp"
#include "Entities/ColorAdjust/ColorAdjustment.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/BrightnessSyncModel.hpp"
#include "Features/ColorAdjust/ColorAdjustModel.hpp"
#include "Features/GroupDisplays/DisplayGroupsModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "CompositionDesk.hpp"

namespace tarnivox {
namespace {

// Keys of the desk's displays 2 and 3, under which their settings are stored. buildWithGroup makes
// them the two members of its group, so a change made to display 2 can be looked for under either
// key.
constexpr const char* dellKey = "4268-16816-1112687436";
constexpr const char* plainKey = "7789-23305-16843009";

class BuiltInDeskComposition : public testing::CompositionDesk {
 protected:
  BuiltInDeskComposition() : CompositionDesk(std::string(DeskFile::builtInText())) {}
  void TearDown() override { finishExchanges(); }

  // Stores one group of the two monitors before build(), so that the composed models find it in
  // the defaults from the start, then waits for the trace line that ends chain 1 and takes the
  // window's environment. A failed ASSERT here leaves this helper but not the calling test.
  void buildWithGroup(bool brightness, bool color) {
    const DisplayGroup group(Uuid::random(), "Стол", {dellKey, plainKey}, brightness, color);
    defaults.setJsonData(DisplayGroupsModel::defaultsKey, Json::array({group.toJson()}));
    build();
    ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
    window = app->mainWindowEnvironment();
  }

  ViewEnvironment window;
};

TEST_F(BuiltInDeskComposition, TheFanOutReadsTheArrangementWhoseSizesTheDisplayModesUse) {
  build();
  const auto window = app->mainWindowEnvironment();
  auto* arrangement = window.find<ArrangementModel>();
  ASSERT_NE(arrangement, nullptr);
  EXPECT_EQ(app->controlPanelEnvironment().find<ArrangementModel>(), arrangement);
  EXPECT_NE(window.find<DisplayGroupsModel>(), nullptr);
  EXPECT_EQ(app->controlPanelEnvironment().find<DisplayGroupsModel>(), nullptr);
  // Checked before the wait below: right after build() the arrangement exists but holds no
  // placements until chain 1 has run.
  EXPECT_TRUE(arrangement->placements().empty());

  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  ASSERT_EQ(arrangement->placements().size(), 3u);
  EXPECT_EQ(arrangement->selection(), 1u);
  // Two empty sizes would compare equal too, so the next line demands that there is one. Display
  // 99 is not on the desk and has no size.
  EXPECT_EQ(app->modes().physicalSize(1), arrangement->placement(1)->physicalSizeMM);
  EXPECT_TRUE(app->modes().physicalSize(1));
  EXPECT_FALSE(app->modes().physicalSize(99));
}

TEST_F(BuiltInDeskComposition, AGroupWithColourOnStoresALookUnderEveryMembersKey) {
  buildWithGroup(false, true);
  ColorAdjustment warm;
  warm.kelvin = 4500;
  // The look is set for display 2 alone; the entry under the other key can come only through the
  // group.
  window.find<ColorAdjustModel>()->set(warm, 2);
  const auto stored = defaults.jsonData(ColorAdjustModel::defaultsKey);
  ASSERT_TRUE(stored);
  ASSERT_TRUE(stored->contains(dellKey)) << stored->dump();
  ASSERT_TRUE(stored->contains(plainKey)) << stored->dump();
  EXPECT_EQ(stored->at(dellKey), stored->at(plainKey));
}

TEST_F(BuiltInDeskComposition, AGroupWithBrightnessOnMakesItsMembersTargetsOfEachOther) {
  // Asks anew on each call, so the same lambda shows the targets before and after the group
  // changes. It reads the fixture's window when called, so it can stand before buildWithGroup
  // fills it.
  const auto targetsOfTheMonitor = [&] {
    return window.find<BrightnessSyncModel>()->targets(2, Brightness(0.4f), app->brightness().backends());
  };
  buildWithGroup(true, false);
  EXPECT_TRUE(targetsOfTheMonitor().contains(3));

  // Brightness off: the plain monitor stays where it is.
  auto* groups = window.find<DisplayGroupsModel>();
  groups->update(groups->groups()[0].id, [](DisplayGroup& group) { group.syncsBrightness = false; });
  EXPECT_FALSE(targetsOfTheMonitor().contains(3));
}

TEST_F(BuiltInDeskComposition, TheGroupsLeaveOutHiDPIBackings) {
  buildWithGroup(false, false);
  auto* groups = window.find<DisplayGroupsModel>();
  EXPECT_EQ(groups->displays(), app->displayList().displays());
  const auto plain = app->displayList().displays().at(2);
  ASSERT_EQ(plain.id(), 3u);
  auto turningOn = app->hiDPI().set(true, plain);
  // Waits for both the backing and a list of four, since the checks below read the two together.
  ASSERT_TRUE(settle([&] {
    const auto backing = app->hiDPI().backingDisplay(3);
    return backing && app->displayList().displays().size() == 4;
  }));
  // The display list holds the backing; the groups do not.
  const auto backing = app->hiDPI().backingDisplay(3)->id();
  const auto ids = [](const std::vector<Display>& displays) {
    std::vector<DisplayID> out;
    for (const auto& display : displays) out.push_back(display.id());
    return out;
  };
  EXPECT_EQ(ids(app->displayList().displays()), (std::vector<DisplayID>{1, 2, 3, backing}));
  EXPECT_EQ(ids(groups->displays()), (std::vector<DisplayID>{1, 2, 3}));
}

}  // namespace
}  // namespace tarnivox
