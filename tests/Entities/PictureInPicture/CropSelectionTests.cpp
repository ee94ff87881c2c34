/*
 * Checks the geometry of choosing a crop with the pointer, where a selection is a rectangle in
 * fractions of the picture, from 0 to 1. Pointer positions are normalised by the view size,
 * select() builds a rectangle from two points, moved() shifts it, and corner() supplies the fixed
 * point for dragging a handle. readout() turns the result into pixel dimensions.
 */
#include "Entities/PictureInPicture/CropSelection.hpp"

#include <gtest/gtest.h>

namespace tarnivox {
namespace {

// The fractions come from floating-point arithmetic, so exact comparison could fail on rounding
// alone.
void expectNear(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-12);
  EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-12);
  EXPECT_NEAR(actual.size.width, expected.size.width, 1e-12);
  EXPECT_NEAR(actual.size.height, expected.size.height, 1e-12);
}

TEST(CropSelection, SelectKeepsTheMinimumSideInsideTheSquare) {
  const struct {
    Point from, to;
    Rect expected;
  } cases[] = {
      {{0.9, 0.9}, {1, 1}, Rect(0.9, 0.9, 0.1, 0.1)},
      // Too narrow: the side grows to 0.05 and is pulled in from the right edge.
      {{0.99, 0.5}, {1.0, 0.6}, Rect(0.95, 0.5, 0.05, 0.1)},
      {{1, 1}, {0.9, 0.9}, Rect(0.9, 0.9, 0.1, 0.1)},
      {{0.2, 0.3}, {0.2, 0.3}, Rect(0.2, 0.3, 0.05, 0.05)},
      {{0, 0}, {1, 1}, Rect(0, 0, 1, 1)},
  };
  for (const auto& c : cases) expectNear(CropSelection::select(c.from, c.to), c.expected);
}

TEST(CropSelection, NormalisingClampsAndGuardsTinyViews) {
  EXPECT_EQ(CropSelection::normalised({50, 25}, {100, 50}), (Point{0.5, 0.5}));
  EXPECT_EQ(CropSelection::normalised({-5, 80}, {100, 50}), (Point{0, 1}));
  // A view side below 1 is treated as 1, which avoids dividing by zero: 0.25 / 1 stays 0.25
  // although the height is 0.5.
  EXPECT_EQ(CropSelection::normalised({0.5, 0.25}, {0, 0.5}), (Point{0.5, 0.25}));
}

// The drag is in view points: -100 of 400 and -75 of 300 are both -0.25. The size is kept and only
// the origin is limited.
TEST(CropSelection, MovesStayInsideThePicture) {
  const Rect base(0.5, 0.5, 0.5, 0.5);
  expectNear(CropSelection::moved(base, {400, 0}, {400, 300}), Rect(0.5, 0.5, 0.5, 0.5));
  expectNear(CropSelection::moved(base, {-400, 0}, {400, 300}), Rect(0, 0.5, 0.5, 0.5));
  expectNear(CropSelection::moved(base, {-100, -75}, {400, 300}), Rect(0.25, 0.25, 0.5, 0.5));
}

TEST(CropSelection, HandleDragsKeepTheOppositeCorner) {
  const Rect selection(0.2, 0.2, 0.6, 0.6);
  // Corners are numbered around the rectangle, so the one opposite a handle is two further on.
  // Selecting again from it keeps that corner fixed.
  const Point anchor = CropSelection::corner(selection, 0 + 2);
  EXPECT_EQ(anchor, (Point{0.8, 0.8}));
  for (const Point pointer : {Point{0.1, 0.3}, Point{0.5, 0.05}}) {
    const Rect next = CropSelection::select(anchor, pointer);
    EXPECT_DOUBLE_EQ(next.maxX(), 0.8);
    EXPECT_DOUBLE_EQ(next.maxY(), 0.8);
  }
  EXPECT_EQ(CropSelection::corner(selection, 1), (Point{0.8, 0.2}));
  EXPECT_EQ(CropSelection::corner(selection, 3), (Point{0.2, 0.8}));
}

// An odd number of quarter turns swaps width and height; an even one leaves them.
TEST(CropSelection, ReadoutTurnsWithThePicture) {
  const Rect whole(0, 0, 1, 1);
  EXPECT_EQ(CropSelection::readout(whole, {1920, 1080}, 0), "1920 × 1080");
  EXPECT_EQ(CropSelection::readout(whole, {1920, 1080}, 2), "1920 × 1080");
  EXPECT_EQ(CropSelection::readout(whole, {1920, 1080}, 1), "1080 × 1920");
  EXPECT_EQ(CropSelection::readout(whole, {1920, 1080}, 3), "1080 × 1920");
  EXPECT_EQ(CropSelection::readout(Rect(0, 0, 0.5, 0.5), {1920, 1080}, 0), "960 × 540");
  // Half a pixel rounds away from zero.
  EXPECT_EQ(CropSelection::readout(Rect(0, 0, 0.25, 1), {2, 10}, 0), "1 × 10");
}

}  // namespace
}  // namespace tarnivox
