/*
 * Checks two small value types. A dock icon mode is parsed from its stored text and then decides,
 * together with whether a window is open, if the icon shows. A Sidecar device must compare and
 * hash by each of its fields, so that a change of connection alone is noticed.
 */
#include <gtest/gtest.h>

#include "Entities/Display/SidecarDevice.hpp"
#include "Support/HashChecks.hpp"
#include "Entities/DockIcon/DockIconMode.hpp"

namespace tarnivox {
namespace {

TEST(DockIconMode, RawValuesAreExact) {
  EXPECT_EQ(dockIconModeFromRawValue("always"), DockIconMode::always);
  EXPECT_EQ(dockIconModeFromRawValue("Always"), std::nullopt);
  EXPECT_EQ(dockIconModeFromRawValue(""), std::nullopt);
  // Going through every mode catches one that can be written but not read back.
  for (const auto mode : kAllDockIconModes) EXPECT_EQ(dockIconModeFromRawValue(rawValue(mode)), mode);
}

TEST(DockIconMode, ShowsIcon) {
  EXPECT_FALSE(showsIcon(DockIconMode::never, true));
  EXPECT_TRUE(showsIcon(DockIconMode::always, false));
  EXPECT_TRUE(showsIcon(DockIconMode::whenWindowOpen, true));
  EXPECT_FALSE(showsIcon(DockIconMode::whenWindowOpen, false));
}

TEST(SidecarDevice, EqualityCoversTheConnectedFlag) {
  EXPECT_NE((SidecarDevice{"A", "iPad", true}), (SidecarDevice{"A", "iPad", false}));
  testing::expectEqualAndHashedAlike(SidecarDevice{"A", "iPad", true}, SidecarDevice{"A", "iPad", true});
  // Each middle entry differs from the first in one field; the last repeats the first, so five
  // entries leave four.
  EXPECT_EQ(testing::distinctInHashSet(std::vector<SidecarDevice>{{"A", "iPad", true},
                                                                  {"A", "iPad", false},
                                                                  {"B", "iPad", true},
                                                                  {"A", "iPad Pro", true},
                                                                  {"A", "iPad", true}}),
            4u);
}

}  // namespace
}  // namespace tarnivox
