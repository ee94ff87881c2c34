#include <gtest/gtest.h>

#include "Entities/Arrangement/Arrangement.hpp"

namespace tarnivox {
namespace {

DisplayPlacement placement(DisplayID id, Rect frame, std::optional<DisplayID> mirrorOf = std::nullopt,
                           std::optional<Size> mm = std::nullopt, bool isMain = false) {
  return DisplayPlacement(id, "1-" + std::to_string(id) + "-0", "Display " + std::to_string(id), false, isMain, frame,
                          mm, mirrorOf, 0, false, std::nullopt);
}

void expectNear(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
  EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
  EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
  EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

std::vector<DisplayID> ids(const std::vector<DisplayPlacement>& list) {
  std::vector<DisplayID> out;
  for (const auto& p : list) out.push_back(p.id);
  return out;
}

TEST(Arrangement, PlacementSystemNameDefaultsToName) {
  EXPECT_EQ(placement(1, {}).systemName, "Display 1");
  const DisplayPlacement named(1, "k", "Мой", false, false, {}, std::nullopt, std::nullopt, 0, false, std::nullopt,
                               std::string("DELL"));
  EXPECT_EQ(named.systemName, "DELL");
  EXPECT_EQ(named.name, "Мой");
}

TEST(Arrangement, MirrorSets) {
  EXPECT_TRUE(Arrangement::mirrorSets({}).empty());
  const auto sets = Arrangement::mirrorSets({placement(3, {}, 1), placement(1, {}), placement(2, {}, 1)});
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].master.id, 1u);
  EXPECT_EQ(ids(sets[0].mirrors), (std::vector<DisplayID>{3, 2}));
  // Self-mirrors, mirrors of absent displays and chains form no set of their own.
  EXPECT_TRUE(Arrangement::mirrorSets({placement(1, {}, 1), placement(2, {}, 9)}).empty());
  const auto chain = Arrangement::mirrorSets({placement(1, {}, 2), placement(2, {}, 3), placement(3, {})});
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0].master.id, 3u);
  EXPECT_EQ(ids(chain[0].mirrors), (std::vector<DisplayID>{2}));
}

TEST(Arrangement, OutOfStackBelowHalfTheArea) {
  const Rect master(0, 0, 100, 100);
  EXPECT_FALSE(Arrangement::isOutOfStack(Rect(50, 0, 100, 100), master));  // exactly half
  EXPECT_TRUE(Arrangement::isOutOfStack(Rect(50.5, 0, 100, 100), master));
  EXPECT_TRUE(Arrangement::isOutOfStack(Rect(500, 500, 100, 100), master));
  EXPECT_FALSE(Arrangement::isOutOfStack(Rect(500, 500, 0, 100), master));
  EXPECT_FALSE(Arrangement::isOutOfStack(Rect(10, 10, 100, 0), master));
  EXPECT_FALSE(Arrangement::isOutOfStack(Rect(-100, -100, 100, 100), Rect(-100, -100, 200, 200)));
  EXPECT_TRUE(Arrangement::isOutOfStack(Rect(-100, -100, 200, 200), Rect(-100, -100, 100, 100)));
}

TEST(Arrangement, SettingMainAndNormalising) {
  EXPECT_TRUE(Arrangement::settingMain(1, {}).empty());
  const std::vector<DisplayPlacement> list = {placement(1, {0, 0, 1920, 1080}), placement(2, {1920, 100, 1280, 800}),
                                              placement(3, {1920, 100, 1280, 800}, 2)};
  using Origins = std::map<DisplayID, Point>;
  EXPECT_EQ(Arrangement::settingMain(2, list), (Origins{{1, {-1920, -100}}, {2, {0, 0}}}));
  EXPECT_EQ(Arrangement::settingMain(3, list), (Origins{{1, {-1920, -100}}, {2, {0, 0}}}));  // its master
  EXPECT_EQ(Arrangement::settingMain(99, list), (Origins{{1, {0, 0}}, {2, {1920, 100}}}));
  EXPECT_EQ(Arrangement::normalized({{1, {5, 5}}}, 7), (Origins{{1, {5, 5}}}));
  EXPECT_EQ(Arrangement::normalized({{1, {0, 0}}, {2, {3, 4}}}, 1), (Origins{{1, {0, 0}}, {2, {3, 4}}}));
}

TEST(Arrangement, CanvasInPointScaleFitsAndCentres) {
  const std::vector<DisplayPlacement> list = {placement(1, {0, 0, 200, 100}), placement(2, {200, 0, 200, 100})};
  const auto rects = Arrangement::canvasRects(list, false, {420, 420}, 10, {6, 6});
  // Bounds 400 x 100, scale 1, centred vertically.
  EXPECT_EQ(rects.at(1), Rect(10, 160, 200, 100));
  EXPECT_EQ(rects.at(2), Rect(210, 160, 200, 100));
  // A canvas no larger than twice the padding collapses everything onto its centre.
  const auto collapsed = Arrangement::canvasRects(list, false, {20, 20}, 10, {6, 6});
  EXPECT_EQ(collapsed.at(1), Rect(10, 10, 0, 0));
  EXPECT_TRUE(Arrangement::canvasRects({}, false, {100, 100}, 0, {6, 6}).empty());
  EXPECT_TRUE(Arrangement::canvasRects({placement(1, {0, 0, 0, 100})}, false, {100, 100}, 0, {6, 6}).empty());
}

TEST(Arrangement, CanvasStacksMirrors) {
  const std::vector<DisplayPlacement> list = {placement(2, {0, 0, 100, 100}, 1), placement(1, {0, 0, 100, 100}),
                                              placement(3, {0, 0, 100, 100}, 1), placement(4, {100, 0, 100, 100}, 9),
                                              placement(5, {200, 0, 100, 100}, 5)};
  const auto rects = Arrangement::canvasRects(list, false, {300, 100}, 0, {6, 4});
  EXPECT_EQ(rects.at(1), Rect(0, 0, 100, 100));
  EXPECT_EQ(rects.at(2), Rect(6, 4, 100, 100));
  EXPECT_EQ(rects.at(3), Rect(12, 8, 100, 100));
  EXPECT_EQ(rects.at(4), Rect(100, 0, 100, 100));  // its master is not listed: laid out itself
  EXPECT_EQ(rects.at(5), Rect(200, 0, 100, 100));  // names itself
}

TEST(Arrangement, MillimetresPerPoint) {
  EXPECT_EQ(Arrangement::mmPerPoint({placement(1, {0, 0, 100, 100})}), Arrangement::fallbackMMPerPoint);
  EXPECT_DOUBLE_EQ(Arrangement::mmPerPoint({placement(1, {0, 0, 100, 100}, std::nullopt, Size{20, 20}),
                                     placement(2, {0, 0, 100, 100}, std::nullopt, Size{40, 40}),
                                     placement(3, {0, 0, 0, 100}, std::nullopt, Size{40, 40}),
                                     placement(4, {0, 0, 100, 100}, std::nullopt, Size{-5, 40})}),
            0.3);
}

TEST(Arrangement, PhysicalLayoutKeepsTouchingDisplaysTouching) {
  // A 600 mm main display with a smaller 300 mm one on its right, bottoms flush in points.
  const std::vector<DisplayPlacement> list = {
      placement(1, {0, 0, 2000, 1000}, std::nullopt, Size{600, 300}, true),
      placement(2, {2000, 500, 1000, 500}, std::nullopt, std::nullopt),
  };
  const auto layout = Arrangement::physicalLayout(list, 0.25);
  // The root keeps the centre of its frame scaled to millimetres.
  EXPECT_EQ(layout.at(1), Rect(-50, -25, 600, 300));
  // Display 2 has no size: points × 0.25; against the right side, bottoms still flush.
  EXPECT_EQ(layout.at(2), Rect(550, 150, 250, 125));
  EXPECT_TRUE(Arrangement::physicalLayout({}, 1).empty());
}

TEST(Arrangement, PhysicalLayoutPushesApartDisplaysThatTouchNothing) {
  // Neither touches the main display; their physical sizes make them overlap each other.
  const std::vector<DisplayPlacement> list = {
      placement(1, {0, 0, 100, 100}, std::nullopt, std::nullopt, true),
      placement(2, {1000, 0, 100, 100}, std::nullopt, Size{200, 100}),
      placement(3, {1000, 90, 100, 100}, std::nullopt, Size{200, 100}),
  };
  const auto layout = Arrangement::physicalLayout(list, 1);
  EXPECT_EQ(layout.at(2), Rect(950, 0, 200, 100));
  // Overlapping by 10 mm vertically and 200 mm horizontally: moved down, the shorter way.
  EXPECT_EQ(layout.at(3), Rect(950, 100, 200, 100));
}

TEST(Arrangement, CanvasInPhysicalScale) {
  // Mirrors take part in the millimetres per point; the layout uses the real sizes.
  const std::vector<DisplayPlacement> list = {
      placement(1, {0, 0, 100, 100}, std::nullopt, Size{50, 50}, true),
      placement(2, {100, 0, 100, 100}, std::nullopt, std::nullopt),
      placement(3, {0, 0, 100, 100}, 1, Size{10, 10}),
  };
  const auto rects = Arrangement::canvasRects(list, true, {60, 30}, 0, {1, 1});
  // mm per point (0.5 + 0.1) / 2 = 0.3: display 2 is 30 mm beside display 1's 50 mm, centred
  // along its side as in points; the whole drawing is scaled by 0.6 and centred.
  expectNear(rects.at(1), Rect(6, 0, 30, 30));
  expectNear(rects.at(2), Rect(36, 6, 18, 18));
  EXPECT_EQ(rects.at(3), rects.at(1).offsetBy(1, 1));
}

TEST(Arrangement, SnappingAlignsAndStaysFlush) {
  const Rect other(0, 0, 1000, 500);
  // No other display: unchanged, unrounded.
  EXPECT_EQ(Arrangement::snapped({10.3, 20.7}, {100, 100}, 1, {}, 10), (Point{10.3, 20.7}));
  // Near the right side, tops within the threshold: flush right, tops level.
  EXPECT_EQ(Arrangement::snapped({1003, 8}, {100, 100}, 1, {other}, 10), (Point{1000, 0}));
  // Exactly the threshold away is still used; farther is not.
  EXPECT_EQ(Arrangement::snapped({1003, 10}, {100, 100}, 1, {other}, 10), (Point{1000, 0}));
  EXPECT_EQ(Arrangement::snapped({1003, 10.5}, {100, 100}, 1, {other}, 10), (Point{1000, 11}));
  // Far below and to the right: below it, clamped to keep one point of span.
  EXPECT_EQ(Arrangement::snapped({1100, 900}, {100, 100}, 1, {other}, 10), (Point{999, 500}));
  // Candidates are rounded to whole points.
  EXPECT_EQ(Arrangement::snapped({1020.4, 200.6}, {100, 100}, 1, {other}, 0.1), (Point{1000, 201}));
}

TEST(Arrangement, SnappingNeverOverlapsAndFallsBackRightOfTheRightmost) {
  // Two displays with a gap too narrow for the dragged one between them.
  const std::vector<Rect> others = {Rect(0, 0, 100, 100), Rect(150, 0, 100, 100)};
  const Point snappedOrigin = Arrangement::snapped({100, 0}, {50, 100}, 1, others, 5);
  EXPECT_EQ(snappedOrigin, (Point{100, 0}));  // fits exactly, touching both
  const Point wide = Arrangement::snapped({100, 0}, {60, 100}, 1, others, 5);
  for (const Rect& r : others) EXPECT_FALSE(Rect(wide, {60, 100}).intersects(r));
  // Rounding pushes every candidate back into a display with fractional edges: the display
  // goes right of the right-most one, tops flush, unrounded.
  const Rect fractional(0.6, 0.6, 99.8, 99.8);
  EXPECT_EQ(Arrangement::snapped({50, 50}, {10, 10}, 1, {fractional}, 5), (Point{fractional.maxX(), 0.6}));
}

}  // namespace
}  // namespace tarnivox
