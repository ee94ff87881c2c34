/*
 * Pins the tile arrangements, the text forms used to store them, and which tile becomes the main
 * one for a given dock edge. Tiles are numbered from 0, row by row from the top left. A tile can
 * host the dock only if it lies on that outer edge of the block, and a requested main tile is
 * honored only if it can.
 */
#include "Entities/Studio/StudioLayout.hpp"

#include <gtest/gtest.h>

#include "Entities/Studio/StudioTileSource.hpp"

namespace tarnivox {
namespace {

TEST(StudioLayout, ShapesAndTexts) {
  const struct {
    StudioLayout layout;
    const char* text;
    int columns, rows, count;
  } cases[] = {{StudioLayout::two, "two", 2, 1, 2}, {StudioLayout::three, "three", 3, 1, 3}, {StudioLayout::grid, "grid", 2, 2, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.layout.rawValue(), c.text);
    EXPECT_EQ(StudioLayout::fromRawValue(c.text), c.layout);
    EXPECT_EQ(c.layout.columns(), c.columns);
    EXPECT_EQ(c.layout.rows(), c.rows);
    EXPECT_EQ(c.layout.count(), c.count);
  }
  // Parsing is case-sensitive and yields an empty result for unknown text instead of a default
  // layout.
  EXPECT_FALSE(StudioLayout::fromRawValue("Grid"));
  EXPECT_FALSE(StudioLayout::fromRawValue(""));
  EXPECT_EQ(dockEdgeFromRawValue("left"), DockEdge::left);
  EXPECT_FALSE(dockEdgeFromRawValue("top"));
}

TEST(StudioLayout, TilesThatCanHostTheDockAndDefaultMainTiles) {
  const struct {
    StudioLayout layout;
    DockEdge edge;
    std::vector<int> hosts;
    int defaultMain;
  } cases[] = {
      {StudioLayout::two, DockEdge::bottom, {0, 1}, 0},   {StudioLayout::two, DockEdge::left, {0}, 0},
      {StudioLayout::two, DockEdge::right, {1}, 1},       {StudioLayout::three, DockEdge::bottom, {0, 1, 2}, 1},
      {StudioLayout::three, DockEdge::left, {0}, 0},      {StudioLayout::three, DockEdge::right, {2}, 2},
      {StudioLayout::grid, DockEdge::bottom, {2, 3}, 2},  {StudioLayout::grid, DockEdge::left, {0, 2}, 2},
      {StudioLayout::grid, DockEdge::right, {1, 3}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout.rawValue()) + " " + std::string(rawValue(c.edge)));
    std::vector<int> hosts;
    // Starts one below the first tile and ends one past the last, so out-of-range indices must be
    // refused as well.
    for (int tile = -1; tile <= c.layout.count(); ++tile)
      if (c.layout.canHostDock(tile, c.edge)) hosts.push_back(tile);
    EXPECT_EQ(hosts, c.hosts);
    EXPECT_EQ(c.layout.mainTile(c.edge, std::nullopt), c.defaultMain);
  }
}

TEST(StudioLayout, ChoiceThatCannotHostTheDockIsIgnored) {
  // Tile 0 is in the upper row of the grid and cannot hold a bottom dock, so the default 2 is
  // used. An index out of range, like 7 below, falls back the same way.
  EXPECT_EQ(StudioLayout(StudioLayout::grid).mainTile(DockEdge::bottom, 0), 2);
  EXPECT_EQ(StudioLayout(StudioLayout::grid).mainTile(DockEdge::bottom, 3), 3);
  EXPECT_EQ(StudioLayout(StudioLayout::three).mainTile(DockEdge::left, 1), 0);
  EXPECT_EQ(StudioLayout(StudioLayout::three).mainTile(DockEdge::bottom, 7), 1);
}

TEST(StudioTileSource, EqualSourcesHashAlike) {
  const StudioTileSource a{5, Rect(10, 20, 100, 50)};
  // Negative sizes describe the same area from the opposite corner: x 110 - 100 = 10, y 70 - 50 =
  // 20. Since the two compare equal, the hash must not depend on which corner was given.
  const StudioTileSource b{5, Rect(110, 70, -100, -50)};
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<StudioTileSource>{}(a), std::hash<StudioTileSource>{}(b));
  EXPECT_NE(a, (StudioTileSource{6, Rect(10, 20, 100, 50)}));
}

}  // namespace
}  // namespace tarnivox
