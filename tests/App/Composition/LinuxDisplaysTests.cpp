// The Linux world's display side without an X server: the DRM connectors' list, told of a
// hot-plug, reads the connectors again and its change stream carries the change.
#include <gtest/gtest.h>

#include <algorithm>

#include "App/Composition/LinuxDisplays.hpp"
#include "App/Composition/LinuxFacilities.hpp"
#include "Entities/Display/EDIDFixture.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Support/DRMSysfsTree.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

#if TARNIVOX_DRM_DISPLAY_LIST
TEST(DRMDisplaySide, AConnectorPluggedInReachesTheListsChangeStream) {
  testing::TempDir folder;
  testing::DRMSysfsTree tree(folder.path().toStdString());
  tree.add({.name = "card0-eDP-1", .modes = "1920x1080\n", .adapter = 3});
  VirtualClock clock;
  auto side = drmDisplays(tree.root(), clock);
  auto changes = side.repository->changes();
  ASSERT_EQ(side.repository->displays().size(), 1u);

  // Nothing changed: a hot-plug notice alone is no change of the list.
  side.announceChange();
  EXPECT_FALSE(changes.hasPending());

  tree.add({.name = "card0-DP-1", .edid = testing::edidFixture("Digital_HP_HPN3485_9016C35828FB").bytes, .adapter = 5});
  side.announceChange();
  EXPECT_TRUE(changes.hasPending());
  const auto displays = side.repository->displays();
  ASSERT_EQ(displays.size(), 2u);
  EXPECT_TRUE(std::any_of(displays.begin(), displays.end(), [](const Display& each) { return each.name() == "HP Z24n G2"; }));
}
#endif

}  // namespace
}  // namespace tarnivox
