/*
 * Checks the geometry of splitting one display into virtual tile displays. A plan turns a layout,
 * a size and a scale into tile frames and screen configurations; origins() then places those tiles
 * and the remaining displays in the desktop space, and restoreOrigins() computes the arrangement
 * to return to. Frames include gutters and are relative to the target display, while desktop
 * origins put tiles edge to edge.
 */
#include "Entities/Studio/StudioPlan.hpp"

#include <gtest/gtest.h>

namespace tarnivox {
namespace {

// Fixes the refresh rate at 60 and uses the standard gutter, so only layout, size and scale vary
// between tests.
StudioPlan plan(StudioLayout layout, double width, double height, double scale) {
  return StudioPlan(layout, Size{width, height}, scale, 60, StudioPlan::gutter);
}

TEST(StudioPlan, WorkedResults) {
  // Tile size is what remains after a 12-point gutter around and between tiles, rounded down to an
  // even number. For three tiles on 2560: (2560 - 4 * 12) / 3 = 837.3, giving 836. The tiles and
  // inner gutters take 2532, and half of the remaining 28 gives the first x, 14.
  const struct {
    StudioLayout layout;
    double width, height, scale;
    std::int64_t pixelWidth, pixelHeight;
    Size tile;
    std::vector<double> xs, ys;
    bool hiDPI;
    std::int64_t ppi;
  } cases[] = {
      {StudioLayout::two, 5120, 1440, 1, 2542, 1416, {2542, 1416}, {12, 2566}, {12, 12}, false, 110},
      {StudioLayout::three, 2560, 1080, 2, 1672, 2112, {836, 1056}, {14, 862, 1710}, {12, 12, 12}, true, 218},
      {StudioLayout::three, 3440, 1440, 1, 1130, 1416, {1130, 1416}, {13, 1155, 2297}, {12, 12, 12}, false, 110},
      {StudioLayout::grid, 3840, 2160, 1, 1902, 1062, {1902, 1062}, {12, 1926, 12, 1926}, {12, 12, 1086, 1086}, false, 110},
      // Too small for the gutters: 2-pixel tiles, still centred.
      {StudioLayout::two, 20, 20, 1, 2, 2, {2, 2}, {2, 16}, {9, 9}, false, 110},
      {StudioLayout::two, 5120, 1440, 1.4, 2542, 1416, {2542, 1416}, {12, 2566}, {12, 12}, false, 110},
      {StudioLayout::two, 5120, 1440, 0, 2542, 1416, {2542, 1416}, {12, 2566}, {12, 12}, false, 110},
      {StudioLayout::two, 5120, 1440, -3, 2542, 1416, {2542, 1416}, {12, 2566}, {12, 12}, false, 110},
      {StudioLayout::three, 2560, 1080, 1.5, 1672, 2112, {836, 1056}, {14, 862, 1710}, {12, 12, 12}, true, 218},
      // Scale 3: three times the point size, yet no HiDPI backing.
      {StudioLayout::two, 1920, 1080, 2.5, 2826, 3168, {942, 1056}, {12, 966}, {12, 12}, false, 110},
  };
  // The scale is rounded to a whole number and is at least 1: 1.4, 0 and -3 act as 1, 1.5 as 2,
  // and 2.5 as 3. Pixel sizes are the tile size times that number, for example 942 * 3 = 2826.
  // HiDPI and 218 ppi appear only at scale 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout.rawValue()) + " " + std::to_string(c.width) + " @" + std::to_string(c.scale));
    const auto p = plan(c.layout, c.width, c.height, c.scale);
    EXPECT_EQ(p.tileSize(), c.tile);
    // Sizes are asserted before the loop because it indexes both lists by the expected count.
    ASSERT_EQ(p.frames().size(), c.xs.size());
    ASSERT_EQ(p.configs().size(), c.xs.size());
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      EXPECT_EQ(p.frames()[i], Rect(c.xs[i], c.ys[i], c.tile.width, c.tile.height)) << i;
      const auto& config = p.configs()[i];
      EXPECT_EQ(config.width(), c.pixelWidth);
      EXPECT_EQ(config.height(), c.pixelHeight);
      EXPECT_EQ(config.hiDPI(), c.hiDPI);
      EXPECT_EQ(config.ppi(), c.ppi);
    }
  }
}

TEST(StudioPlan, TileDisplaysAreRecognisedAcrossPlans) {
  const auto a = plan(StudioLayout::grid, 3840, 2160, 1);
  const auto b = plan(StudioLayout::three, 2560, 1080, 2);
  // Literal serial numbers catch a change in how they are derived, which would make existing tile
  // displays look like new ones.
  EXPECT_EQ(a.configs()[0].serialNum(), 109710033u);
  EXPECT_EQ(a.configs()[1].serialNum(), 92932414u);
  // The serial depends on the tile's position only, not on layout, size or scale, while the id
  // differs between these plans. The loop stops at 3 because the second plan has only three tiles.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(a.configs()[i].serialNum(), b.configs()[i].serialNum());
    EXPECT_NE(a.configs()[i].id(), b.configs()[i].id());
    EXPECT_EQ(b.configs()[i].name(), "Студия " + std::to_string(i + 1));
    EXPECT_EQ(b.configs()[i].productID(), VirtualScreenConfig::studioProductID);
    EXPECT_EQ(b.configs()[i].refreshRates(), std::vector<double>{60});
    EXPECT_FALSE(b.configs()[i].extraModes());
  }
  EXPECT_EQ(b.refreshRate(), 60);
}

// A set mirrorOf means this display shows the content of the display with that id.
DisplayPlacement placement(DisplayID id, Rect frame, std::optional<DisplayID> mirrorOf = std::nullopt) {
  DisplayPlacement p;
  p.id = id;
  p.frame = frame;
  p.mirrorOf = mirrorOf;
  return p;
}

TEST(StudioPlan, OriginsPutTheMainTileAtZero) {
  // Expected tile positions are multiples of the tile size, measured from the main tile.
  // othersStart is the edge of the tile block from which the other displays continue, and
  // leftwards tells in which direction.
  const struct {
    StudioLayout layout;
    DockEdge edge;
    std::optional<int> choice;
    std::vector<Point> tiles;  // in units of the tile size
    double othersStart;        // in tile widths
    bool leftwards;
  } cases[] = {
      {StudioLayout::three, DockEdge::bottom, std::nullopt, {{-1, 0}, {0, 0}, {1, 0}}, 2, false},
      {StudioLayout::grid, DockEdge::bottom, std::nullopt, {{0, -1}, {1, -1}, {0, 0}, {1, 0}}, 2, false},
      {StudioLayout::grid, DockEdge::right, std::nullopt, {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}}, -1, true},
      {StudioLayout::two, DockEdge::left, std::nullopt, {{0, 0}, {1, 0}}, 2, false},
      {StudioLayout::grid, DockEdge::bottom, 0, {{0, -1}, {1, -1}, {0, 0}, {1, 0}}, 2, false},
      {StudioLayout::grid, DockEdge::bottom, 3, {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}}, 1, false},
  };
  // With the dock on the right the other displays go to the left, which keeps the main tile's
  // right edge free. For the grid a tile is 1902 wide, so the target lands at -1902 - 3840 = -5742
  // and the next display at -6742.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout.rawValue()) + " " + std::string(rawValue(c.edge)));
    const auto p = plan(c.layout, 3840, 2160, 1);
    const double w = p.tileSize().width;
    const double h = p.tileSize().height;
    std::vector<DisplayID> tiles;
    for (std::size_t i = 0; i < c.tiles.size(); ++i) tiles.push_back(static_cast<DisplayID>(100 + i));
    const DisplayID target = 1;
    // Display 2 is listed first and lies further left than the target, yet the target must still
    // get the place next to the tiles.
    const std::vector<DisplayPlacement> placements{placement(2, Rect(-1000, 0, 1000, 800)),
                                                   placement(target, Rect(0, 0, 3840, 2160))};
    const auto origins = p.origins(tiles, target, placements, c.edge, c.choice);
    ASSERT_EQ(origins.size(), tiles.size() + 2);
    for (std::size_t i = 0; i < tiles.size(); ++i)
      EXPECT_EQ(origins.at(tiles[i]), (Point{c.tiles[i].x * w, c.tiles[i].y * h})) << i;
    // The target comes first, right next to the tile block; the other display after it.
    const double start = c.othersStart * w;
    if (c.leftwards) {
      EXPECT_EQ(origins.at(target), (Point{start - 3840, 0}));
      EXPECT_EQ(origins.at(2), (Point{start - 3840 - 1000, 0}));
    } else {
      EXPECT_EQ(origins.at(target), (Point{start, 0}));
      EXPECT_EQ(origins.at(2), (Point{start + 3840, 0}));
    }
  }
}

TEST(StudioPlan, OthersAreSortedByLeftThenTopEdge) {
  const auto p = plan(StudioLayout::two, 5120, 1440, 1);
  const std::vector<DisplayPlacement> placements{
      placement(7, Rect(500, 300, 100, 100)), placement(8, Rect(500, -300, 200, 100)),
      placement(9, Rect(-500, 0, 300, 100)), placement(10, Rect(0, 0, 5120, 1440))};
  // The target again goes first, at 5084. Display 9 follows for its left edge of -500; 8 and 7
  // share the left edge 500, so the smaller top edge puts 8 ahead. Each display starts where the
  // previous one's width ends, and the old vertical offsets are dropped.
  const auto origins = p.origins({100, 101}, 10, placements, DockEdge::bottom, std::nullopt);
  const double x = 2 * 2542;  // right of the tile block
  EXPECT_EQ(origins.at(10), (Point{x, 0}));
  EXPECT_EQ(origins.at(9), (Point{x + 5120, 0}));
  EXPECT_EQ(origins.at(8), (Point{x + 5120 + 300, 0}));
  EXPECT_EQ(origins.at(7), (Point{x + 5120 + 300 + 200, 0}));
}

TEST(StudioPlan, MirroringTargetGivesWayToItsMaster) {
  const auto p = plan(StudioLayout::two, 5120, 1440, 1);
  // Display 1 mirrors 4 and display 5 mirrors 3. Mirrors get no origin of their own, and the
  // target's master 4 takes the place beside the tiles even though 3 has the smaller left edge.
  const std::vector<DisplayPlacement> placements{placement(3, Rect(-2000, 0, 2000, 1000)),
                                                 placement(4, Rect(5120, 0, 1000, 1000)),
                                                 placement(1, Rect(0, 0, 5120, 1440), 4),
                                                 placement(5, Rect(0, 0, 800, 600), 3)};
  const auto origins = p.origins({100, 101}, 1, placements, DockEdge::bottom, std::nullopt);
  EXPECT_FALSE(origins.contains(1));
  EXPECT_FALSE(origins.contains(5));
  EXPECT_EQ(origins.at(4), (Point{2 * 2542, 0}));
  EXPECT_EQ(origins.at(3), (Point{2 * 2542 + 1000, 0}));
}

TEST(StudioPlan, OnlyTilesGiveOnlyTileOrigins) {
  const auto p = plan(StudioLayout::two, 5120, 1440, 1);
  // Tile 100 already appears among the placements but must not be placed a second time as an
  // ordinary display. The target has no placement, so it gets no origin either.
  const auto origins = p.origins({100, 101}, 1, {placement(100, Rect(0, 0, 10, 10))}, DockEdge::bottom, std::nullopt);
  EXPECT_EQ(origins, (std::map<DisplayID, Point>{{100, {0, 0}}, {101, {2542, 0}}}));
}

TEST(StudioPlan, RestoreOrigins) {
  const std::map<DisplayID, Rect> saved{{1, Rect(0, 0, 1920, 1080)}, {2, Rect(1920, -200, 2560, 1440)},
                                        {3, Rect(9000, 0, 100, 100)}};
  const std::map<DisplayID, Rect> tiles{{50, Rect(0, 0, 1000, 500)}, {20, Rect(1000, 0, 700, 500)},
                                        {60, Rect(0, 0, 300, 300)}};
  // Saved displays that are online return to their old origins. Tiles still online are lined up
  // from the right edge of those displays, 1920 + 2560 = 4480; the absent display 3 does not push
  // them out to 9100. Tile 20 comes before 50 although its former left edge was larger.
  const auto origins = StudioPlan::restoreOrigins(saved, {1, 2, 20, 50, 99}, tiles);
  // Display 3 is gone; tile 60 is offline; 99 is in neither map and keeps its place.
  const std::map<DisplayID, Point> expected{
      {1, {0, 0}}, {2, {1920, -200}}, {20, {4480, 0}}, {50, {4480 + 700, 0}}};
  EXPECT_EQ(origins, expected);

  // With no saved display online the row of tiles starts at 0, so one display still sits at the
  // origin.
  const auto noneKept = StudioPlan::restoreOrigins(saved, {20, 50}, tiles);
  EXPECT_EQ(noneKept, (std::map<DisplayID, Point>{{20, {0, 0}}, {50, {700, 0}}}));
}

}  // namespace
}  // namespace tarnivox
