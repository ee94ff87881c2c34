/*
 * Pins down the rectangle arithmetic: negative sizes, intersection, union, insets, containment and
 * the JSON arrays. The null rectangle marks "no area at all" and is distinct from an empty one,
 * which still has a position.
 */
#include <gtest/gtest.h>

#include "Entities/Common/Geometry.hpp"

namespace tarnivox {
namespace {

// A negative size extends towards smaller coordinates: x = 10 with width -4 spans 6 to 10.
// Equality compares the standardised forms, so both spellings are equal.
TEST(Geometry, EdgesOfNegativeSizesAreStandardised) {
  const Rect r(10, 20, -4, -6);
  EXPECT_EQ(r.minX(), 6);
  EXPECT_EQ(r.maxX(), 10);
  EXPECT_EQ(r.minY(), 14);
  EXPECT_EQ(r.maxY(), 20);
  EXPECT_EQ(r.midX(), 8);
  EXPECT_EQ(r.standardized(), Rect(6, 14, 4, 6));
  EXPECT_EQ(r, Rect(6, 14, 4, 6));
}

TEST(Geometry, IntersectionAndUnion) {
  struct Case {
    Rect a, b, intersection;
    bool intersects;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}, false},  // touching edge: empty, not null
      {{0, 0, 10, 10}, {11, 0, 5, 5}, Rect::null(), false},
      {{0, 0, 10, 10}, Rect::null(), Rect::null(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.intersection(c.b), c.intersection);
    EXPECT_EQ(c.a.intersects(c.b), c.intersects);
  }
  EXPECT_TRUE(Rect(0, 0, 1, 1).intersection({2, 2, 1, 1}).isNull());
  // The union spans x from 0 to 25 and y from -5 to 10, hence the size 25 by 15. A null operand
  // adds nothing.
  EXPECT_EQ(Rect(0, 0, 10, 10).unionWith({20, -5, 5, 5}), Rect(0, -5, 25, 15));
  EXPECT_EQ(Rect::null().unionWith({1, 2, 3, 4}), Rect(1, 2, 3, 4));
  EXPECT_TRUE(Rect::null().unionWith(Rect::null()).isNull());
}

TEST(Geometry, NullAndEmptyRectangles) {
  EXPECT_TRUE(Rect::null().isNull());
  EXPECT_TRUE(Rect::null().isEmpty());
  EXPECT_TRUE(Rect(0, 0, 0, 5).isEmpty());
  EXPECT_FALSE(Rect(0, 0, 0, 5).isNull());
  EXPECT_TRUE(Rect::null().offsetBy(5, 5).isNull());
  // Taking 3 from both sides of width 4 would leave -2, which gives null instead of a flipped
  // rectangle.
  EXPECT_TRUE(Rect(0, 0, 4, 4).insetBy(3, 0).isNull());
  EXPECT_EQ(Rect(0, 0, 4, 4).insetBy(1, 1), Rect(1, 1, 2, 2));
}

// A point on the far edge, x = 10, is outside. A rectangle may share that edge, so one contains
// itself, but an extent of 5 + 6 = 11 goes beyond it.
TEST(Geometry, ContainmentIsHalfOpen) {
  const Rect r(0, 0, 10, 10);
  EXPECT_TRUE(r.contains(Point{0, 0}));
  EXPECT_FALSE(r.contains(Point{10, 5}));
  EXPECT_TRUE(r.contains(Rect(0, 0, 10, 10)));
  EXPECT_FALSE(r.contains(Rect(5, 5, 6, 1)));
  EXPECT_FALSE(Rect::null().contains(Point{0, 0}));
}

TEST(Geometry, JsonForms) {
  // The extra parentheses keep the comma inside the braces from splitting the macro argument.
  // Coordinates are written as floating-point numbers, so -2 comes out as -2.0.
  EXPECT_EQ((Point{1.5, -2}.toJson().dump()), "[1.5,-2.0]");
  EXPECT_EQ(Point::fromJson(json::parse("[3, 4]")), (Point{3, 4}));
  EXPECT_EQ(Rect::fromJson(json::parse("[[1,2],[3,4]]")), Rect(1, 2, 3, 4));
  for (const char* bad : {"[1]", "[1,2,3]", "{\"x\":1}", "[\"1\",2]"}) EXPECT_THROW(Point::fromJson(json::parse(bad)), DecodingError);
}

}  // namespace
}  // namespace tarnivox
