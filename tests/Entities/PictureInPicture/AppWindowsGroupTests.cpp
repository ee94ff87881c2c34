/*
 * Checks how an application's windows on one display become a single capture area, and how two
 * such states are compared. snapshot() keeps the windows whose centre is on the display, joins
 * their frames, clips the result and expresses it relative to the display. change() then tells
 * whether to close, do nothing or update.
 */
#include "Entities/PictureInPicture/AppWindowsGroup.hpp"

#include <gtest/gtest.h>

namespace tarnivox {
namespace {

using Group = AppWindowsGroup;
// The non-zero origin makes a forgotten shift into display coordinates visible. The display covers
// x from 1000 to 2920.
const Rect kDisplay(1000, 0, 1920, 1080);

TEST(AppWindowsGroup, NoWindowsGiveNoSnapshotAndClose) {
  EXPECT_FALSE(Group::snapshot({}, kDisplay));
  const Group::Snapshot before{{1}, Rect(0, 0, 10, 10)};
  EXPECT_EQ(Group::change(before, Group::snapshot({}, kDisplay)), Group::Change::close());
}

// The union runs from (1100, 100) to (1500, 400); taking off the display's x of 1000 gives (100,
// 100) with size 400 × 300.
TEST(AppWindowsGroup, MembersAreWindowsCentredOnTheDisplay) {
  const auto snapshot = Group::snapshot({{1, Rect(1100, 100, 200, 100)}, {2, Rect(1400, 300, 100, 100)}}, kDisplay);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->windows, (std::set<std::uint32_t>{1, 2}));
  EXPECT_EQ(snapshot->rect, Rect(100, 100, 400, 300));
}

TEST(AppWindowsGroup, WindowMostlyOnAnotherDisplayIsNoMember) {
  // Overlaps the display by 100 points but its centre lies left of it.
  const std::vector<Group::Window> windows{{7, Rect(700, 100, 400, 100)}};
  EXPECT_FALSE(Group::snapshot(windows, kDisplay));
  // A window left out for its centre adds neither its number nor its frame to the group.
  const auto withMember = Group::snapshot({{7, Rect(700, 100, 400, 100)}, {8, Rect(1500, 500, 10, 10)}}, kDisplay);
  ASSERT_TRUE(withMember);
  EXPECT_EQ(withMember->windows, (std::set<std::uint32_t>{8}));
}

TEST(AppWindowsGroup, CentreOnTheMinimumEdgeCountsAndOnTheMaximumEdgeDoesNot) {
  EXPECT_TRUE(Group::snapshot({{1, Rect(900, 0, 200, 100)}}, kDisplay));    // centre x 1000
  EXPECT_FALSE(Group::snapshot({{1, Rect(2820, 0, 200, 100)}}, kDisplay));  // centre x 2920
}

TEST(AppWindowsGroup, UnionIsClippedAndExpandedToWholePoints) {
  auto snapshot = Group::snapshot({{1, Rect(2800, 1000, 200, 150)}}, kDisplay);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->rect, Rect(1800, 1000, 120, 80));  // centre (2900, 1075)
  snapshot = Group::snapshot({{1, Rect(1010.5, 10.5, 100, 100)}}, kDisplay);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->rect, Rect(10, 10, 101, 101));
}

// The first flag of update() says that the set of windows changed, the second that the rectangle
// did.
TEST(AppWindowsGroup, ChangesNameWhatMoved) {
  const Group::Snapshot base{{1, 2}, Rect(0, 0, 100, 100)};
  const struct {
    Group::Snapshot next;
    Group::Change expected;
  } cases[] = {
      {{{1, 2}, Rect(0, 0, 100, 100)}, Group::Change::none()},
      {{{1, 2}, Rect(5, 0, 100, 100)}, Group::Change::update(false, true)},
      {{{1}, Rect(0, 0, 100, 100)}, Group::Change::update(true, false)},
      {{{1, 3}, Rect(0, 0, 90, 100)}, Group::Change::update(true, true)},
  };
  for (const auto& c : cases) EXPECT_EQ(Group::change(base, c.next), c.expected);
}

}  // namespace
}  // namespace tarnivox

#include "Entities/PictureInPicture/CaptureApp.hpp"
#include "Support/HashChecks.hpp"

namespace tarnivox {
namespace {

TEST(CaptureApp, IsItsOwnIdentityAndHashesAllThreeFields) {
  const CaptureApp app{412, "Preview", 2};
  EXPECT_EQ(app.id(), app);
  // Comparing addresses shows that id() hands back the object itself and not an equal copy.
  EXPECT_EQ(&app.id(), &app);
  testing::expectEqualAndHashedAlike(app, CaptureApp{412, "Preview", 2});
  // The same application on another display is another source.
  EXPECT_EQ(testing::distinctInHashSet(std::vector<CaptureApp>{
                app, {412, "Preview", 3}, {413, "Preview", 2}, {412, "Notes", 2}, {412, "Preview", 2}}),
            4u);
}

}  // namespace
}  // namespace tarnivox
