/*
 * Checks the list of steps that planChange derives from a current and a wanted layout, using plain
 * values. Each case fills `from`, copies it, edits CRTCs in the copy and zeroes its screen size so
 * that the planner works the size out. In the plans expected here, growth comes before a CRTC's
 * move and shrinking after it, while a change of primary comes last. A refused layout yields no
 * steps.
 */
#include <gtest/gtest.h>

#include "Linux/RandR/RandRChange.hpp"

namespace tarnivox {
namespace {

// The mode id is the same by default, so settings differ by place, size and output alone.
RandRCrtcSetting at(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height, std::uint32_t output,
                    std::uint32_t mode = 7) {
  return RandRCrtcSetting{mode, x, y, RandRRotation::rotate0, {output}, width, height};
}

// --- The step sequence, without a server ---

TEST(RandRPlanTest, TheScreenGrowsBeforeACrtcMovesPastItsEdgeAndShrinksAfter) {
  RandRLayout from;
  from.crtcs = {{1, at(0, 0, 1024, 768, 10)}, {2, at(1024, 0, 1280, 720, 11)}};
  from.width = 2304;
  from.height = 768;
  auto to = from;
  to.width = to.height = 0;                 // the smallest screen that holds them
  to.crtcs[2] = at(0, 768, 1280, 720, 11);  // below the first: narrower and taller
  const auto plan = planChange(from, to, 64, 64, 8192, 8192);
  ASSERT_FALSE(plan.refusal);
  // The first size takes the larger of old and new on each side, 2304 by 768 + 720 = 1488, so CRTC
  // 2 fits both before and after its move. CRTC 1 is unchanged and gets no step.
  const std::vector<RandRStep> expected{
      {RandRStep::Kind::screenSize, 0, {}, 2304, 1488, 0},
      {RandRStep::Kind::crtc, 2, at(0, 768, 1280, 720, 11), 0, 0, 0},
      {RandRStep::Kind::screenSize, 0, {}, 1280, 1488, 0},
  };
  EXPECT_EQ(plan.steps, expected);
}

TEST(RandRPlanTest, CrtcsGoOffFirstAndThePrimaryFollowsLast) {
  RandRLayout from;
  from.crtcs = {{1, at(0, 0, 1024, 768, 10)}, {2, at(1024, 0, 1280, 720, 11)}, {3, RandRCrtcSetting{}}};
  from.width = 2304;
  from.height = 768;
  from.primary = 11;
  auto to = from;
  to.width = to.height = 0;
  to.crtcs[2] = RandRCrtcSetting{};
  to.crtcs[3] = at(1024, 0, 640, 480, 12);
  to.primary = 10;
  const auto plan = planChange(from, to, 64, 64, 8192, 8192);
  ASSERT_FALSE(plan.refusal);
  ASSERT_EQ(plan.steps.size(), 4u);
  EXPECT_EQ(plan.steps[0], (RandRStep{RandRStep::Kind::crtc, 2, RandRCrtcSetting{}, 0, 0, 0}));
  EXPECT_EQ(plan.steps[1].crtc, 3u);
  // The new right edge, 1024 + 640 = 1664, lies within the old 2304, so no growth step is needed
  // and the plan has four steps.
  EXPECT_EQ(plan.steps[2], (RandRStep{RandRStep::Kind::screenSize, 0, {}, 1664, 768, 0}));
  EXPECT_EQ(plan.steps[3], (RandRStep{RandRStep::Kind::primary, 0, {}, 0, 0, 10}));
}

TEST(RandRPlanTest, PlacesTheServerCannotHoldAreRefusedBeforeAnyStep) {
  RandRLayout from;
  from.crtcs = {{1, at(0, 0, 1024, 768, 10)}};
  from.width = 1024;
  from.height = 768;
  // The first reaches 8000 + 1024 = 9024, past the limit of 8192; the second starts left of zero;
  // the third lies far below the limit.
  for (const auto& place : {at(8000, 0, 1024, 768, 10), at(-10, 0, 1024, 768, 10), at(0, 40000, 1024, 768, 10)}) {
    auto to = from;
    to.width = to.height = 0;
    to.crtcs[1] = place;
    const auto plan = planChange(from, to, 64, 64, 8192, 8192);
    EXPECT_EQ(plan.refusal, RandRStatus::outsideScreen) << place.x << "," << place.y;
    EXPECT_TRUE(plan.steps.empty());
  }
  // A quarter turn swaps the sides the screen must hold.
  auto turned = from;
  turned.width = turned.height = 0;
  turned.crtcs[1].rotation = RandRRotation::rotate90;
  const auto plan = planChange(from, turned, 64, 64, 8192, 8192);
  ASSERT_FALSE(plan.refusal);
  // The setting keeps the mode's 1024x768, but turned it covers 768 columns and 1024 rows.
  EXPECT_EQ(plan.steps.back(), (RandRStep{RandRStep::Kind::screenSize, 0, {}, 768, 1024, 0}));
}

}  // namespace
}  // namespace tarnivox
