/*
 * Performs haptic patterns through the manager and checks that both its own list and the desk's
 * journal keep them in order, repeats included.
 */
#include <gtest/gtest.h>

#include "System/Desk/DeskFile.hpp"
#include "System/Haptics/HapticFeedbackManager.hpp"

namespace tarnivox {
namespace {

TEST(HapticFeedbackManagerTest, KeepsAndJournalsEveryPatternInOrder) {
  DeskState desk{DeskFile::builtIn("/tmp")};
  HapticFeedbackManager manager{desk};
  EXPECT_TRUE(manager.performed().empty());
  manager.perform(HapticFeedbackPattern::alignment);
  manager.perform(HapticFeedbackPattern::levelChange);
  manager.perform(HapticFeedbackPattern::alignment);
  EXPECT_EQ(manager.performed(),
            (std::vector<HapticFeedbackPattern>{HapticFeedbackPattern::alignment, HapticFeedbackPattern::levelChange,
                                                HapticFeedbackPattern::alignment}));
  std::vector<std::string> haptics;
  // The journal belongs to the whole desk, so lines are picked by their prefix. Rewording the
  // journal entry breaks this filter as well as the comparison below.
  for (const auto& line : desk.journal())
    if (line.starts_with("haptic")) haptics.push_back(line);
  EXPECT_EQ(haptics, (std::vector<std::string>{"haptic feedback alignment", "haptic feedback levelChange",
                                               "haptic feedback alignment"}));
}

}  // namespace
}  // namespace tarnivox
