// The Linux world's display side without an X server: the DRM connectors' list, told of a
// hot-plug, reads the connectors again and its change stream carries the change. On KDE's
// Wayland session the windows' screens are KWin's outputs, by the KWin world's ids, where KWin
// lays them out (read back with kscreen-doctor).
#include <gtest/gtest.h>

#include <algorithm>

#include "App/Composition/LinuxDisplays.hpp"
#include "Entities/Display/EDIDFixture.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Linux/DRM/DRMConnectorSnapshot.hpp"
#include "Linux/DRM/DRMDisplayRepository.hpp"
#include "Linux/Windowing/WorldScreens.hpp"
#include "Support/DRMSysfsTree.hpp"
#include "Support/HeadlessKWin.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

TEST(DRMDisplaySide, AConnectorPluggedInReachesTheListsChangeStream) {
  testing::TempDir folder;
  testing::DRMSysfsTree tree(folder.path().toStdString());
  tree.add({.name = "card0-eDP-1", .modes = "1920x1080\n", .adapter = 3});
  VirtualClock clock;
  auto side = drmDisplays(std::make_shared<DRMConnectorSnapshot>(tree.root()), clock);
  auto changes = side.repository->changes();
  ASSERT_EQ(side.repository->displays().size(), 1u);

  // Nothing changed: a hot-plug notice alone is no change of the list.
  side.announceChange();
  clock.advance(DRMDisplayRepository::settleFor);
  EXPECT_FALSE(changes.hasPending());

  // The connectors are read once the notices have settled.
  tree.add({.name = "card0-DP-1", .edid = testing::edidFixture("Digital_HP_HPN3485_9016C35828FB").bytes, .adapter = 5});
  side.announceChange();
  side.announceChange();
  EXPECT_FALSE(changes.hasPending());
  EXPECT_EQ(side.repository->displays().size(), 1u);
  clock.advance(DRMDisplayRepository::settleFor);
  EXPECT_TRUE(changes.hasPending());
  const auto displays = side.repository->displays();
  ASSERT_EQ(displays.size(), 2u);
  const auto hp = std::find_if(displays.begin(), displays.end(), [](const Display& each) { return each.name() == "HP Z24n G2"; });
  ASSERT_NE(hp, displays.end());
  // Its EDID and its connector for DDC/CI come from the same reading.
  const auto edid = side.edid(hp->id());
  ASSERT_TRUE(edid);
  EXPECT_EQ(*edid, testing::edidFixture("Digital_HP_HPN3485_9016C35828FB").bytes);
  const auto externals = side.externals();
  ASSERT_EQ(externals.size(), 1u);
  EXPECT_EQ(externals.front().id, hp->id());
  EXPECT_EQ(externals.front().connector, "DP-1");
  // The panel gives no EDID, and is the one the backlight dims.
  EXPECT_FALSE(side.edid(side.mainDisplay()));
  EXPECT_TRUE(side.isBuiltIn(side.mainDisplay()));
  EXPECT_FALSE(side.isBuiltIn(hp->id()));
  EXPECT_FALSE(side.isBuiltIn(12345));
}

TEST(KWinDisplaySide, TheWindowsScreensAreKWinsOutputsByTheWorldsIdsTheMainOneFirst) {
  testing::HeadlessKWin kwin;
  if (!kwin.isInstalled()) GTEST_SKIP() << kwin.whyNotRunning();
  ASSERT_TRUE(kwin.isRunning()) << kwin.whyNotRunning();
  VirtualClock clock;
  std::string why;
  auto displays = KWinDisplays::open(kwin.socket().toStdString(), clock, &why);
  ASSERT_TRUE(displays) << why;
  auto side = kwinDisplays(*displays);
  ASSERT_TRUE(side.screens);
  const auto listed = side.repository->displays();
  ASSERT_EQ(listed.size(), 2u);
  const auto screens = WorldScreens(side.screens).screens();
  ASSERT_EQ(screens.size(), listed.size());
  EXPECT_EQ(screens.front().displayID, side.mainDisplay());
  for (const auto& display : listed) {
    SCOPED_TRACE(display.name());
    const auto screen = std::find_if(screens.begin(), screens.end(),
                                     [&](const Screen& s) { return s.displayID == display.id(); });
    ASSERT_NE(screen, screens.end()) << "a screen under the KWin world's id";
    EXPECT_EQ(screen->localizedName, display.name());
    const auto output = kwin.output(QString::fromStdString(display.name()));
    ASSERT_TRUE(output);
    EXPECT_EQ(screen->frame, Rect(output->x, output->y, output->width, output->height));
    EXPECT_EQ(screen->visibleFrame, screen->frame);
  }
}

}  // namespace
}  // namespace tarnivox
