/*
 * Checks which displays a brightness key press may act on and what to do with the key tap. Both
 * are pure functions of their arguments, so the tables need no setup.
 */
#include <gtest/gtest.h>

#include "Entities/HUD/BrightnessKeyPress.hpp"
#include "Entities/HUD/KeyTapAction.hpp"

namespace tarnivox {
namespace {

TEST(BrightnessKeyPress, CandidatesSeedsThenTheirMirrorsOnce) {
  EXPECT_EQ(BrightnessKeyPress::candidatesFor(3, 1, 1, {{5, 1}}), (std::vector<DisplayID>{3, 1, 5}));
  // The map leads from a mirror to its source. Both mirrors of 2 follow it in ascending id order,
  // though 9 is written first.
  EXPECT_EQ(BrightnessKeyPress::candidatesFor(std::nullopt, 2, std::nullopt, {{9, 2}, {4, 2}}),
            (std::vector<DisplayID>{2, 4, 9}));
  EXPECT_EQ(BrightnessKeyPress::candidatesFor(1, 1, 1, {{7, 1}}), (std::vector<DisplayID>{1, 7}));
  // A mirror that is itself a later seed is not listed twice.
  EXPECT_EQ(BrightnessKeyPress::candidatesFor(std::nullopt, 2, 3, {{3, 2}}), (std::vector<DisplayID>{2, 3}));
}

TEST(KeyTapAction, Table) {
  struct Case {
    bool enabled, trusted, active;
    KeyTapAction expected;
  };
  // Install needs enabled and trusted without an active tap; an active tap is removed once either
  // is lost.
  for (const auto& c : {Case{true, true, false, KeyTapAction::install}, Case{true, true, true, KeyTapAction::keep},
                        Case{true, false, false, KeyTapAction::keep}, Case{true, false, true, KeyTapAction::remove},
                        Case{false, true, true, KeyTapAction::remove}, Case{false, false, true, KeyTapAction::remove},
                        Case{false, true, false, KeyTapAction::keep}})
    EXPECT_EQ(nextKeyTapAction(c.enabled, c.trusted, c.active), c.expected)
        << c.enabled << c.trusted << c.active;
}

}  // namespace
}  // namespace tarnivox
