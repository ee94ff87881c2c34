#include <gtest/gtest.h>

#include "Entities/Arrangement/LayoutAnchors.hpp"

namespace tarnivox {
namespace {

using Edge = LayoutAnchor::Edge;
using Alignment = LayoutAnchor::Alignment;

TEST(LayoutAnchors, ContactNeedsHalfAPointGapAndOnePointOfSpan) {
  struct Case {
    Rect a, b;
    std::optional<Edge> edge;
  };
  const Rect b(0, 0, 100, 100);
  const Case cases[] = {
      {{100.4, 0, 50, 50}, b, Edge::right},
      {{100.5, 0, 50, 50}, b, std::nullopt},
      {{-50.4, 0, 50, 50}, b, Edge::left},
      {{0, 100, 50, 50}, b, Edge::bottom},
      {{0, -50, 50, 50}, b, Edge::top},
      {{100, 99, 50, 50}, b, Edge::right},         // shared span exactly 1
      {{100, 99.1, 50, 50}, b, std::nullopt},      // 0.9
      {{99, 100, 50, 50}, b, Edge::bottom},
      {{99.1, 100, 50, 50}, b, std::nullopt},
      {{100, 100, 50, 50}, b, std::nullopt},       // corners only
      {{10, 10, 20, 20}, b, std::nullopt},         // inside
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LayoutAnchors::edge(c.a, c.b), c.edge) << c.a.origin.x << "," << c.a.origin.y;
  }
}

TEST(LayoutAnchors, JsonForm) {
  const LayoutAnchor anchor{"610-1-0", Edge::right, Alignment::center};
  EXPECT_EQ(anchor.toJson(), Json::parse(R"({"neighbor":"610-1-0","edge":"right","alignment":"center"})"));
  EXPECT_EQ(LayoutAnchor::fromJson(Json::parse(R"({"neighbor":"x","edge":"top","alignment":"end","more":1})")),
            (LayoutAnchor{"x", Edge::top, Alignment::end}));
  EXPECT_THROW(LayoutAnchor::fromJson(Json::parse(R"({"neighbor":"x","edge":"up","alignment":"end"})")), DecodingError);
  EXPECT_THROW(LayoutAnchor::fromJson(Json::parse(R"({"neighbor":"x","edge":"top"})")), DecodingError);
  EXPECT_THROW(LayoutAnchor::fromJson(Json::parse(R"({"neighbor":1,"edge":"top","alignment":"end"})")), DecodingError);
  EXPECT_TRUE(LayoutAnchor::isHorizontal(Edge::top));
  EXPECT_FALSE(LayoutAnchor::isHorizontal(Edge::left));
}

TEST(LayoutAnchors, CapturedPicksTheNeighbourAndAlignment) {
  const std::map<std::string, Rect> frames = {
      {"main", {0, 0, 1920, 1080}},
      {"right", {1920, 0, 1280, 800}},
      {"alone", {5000, 5000, 100, 100}},
  };
  EXPECT_EQ(LayoutAnchors::captured("missing", frames, std::nullopt), std::nullopt);
  EXPECT_EQ(LayoutAnchors::captured("alone", frames, std::nullopt), std::nullopt);
  EXPECT_EQ(LayoutAnchors::captured("right", frames, std::nullopt), (LayoutAnchor{"main", Edge::right, Alignment::start}));
  EXPECT_EQ(LayoutAnchors::captured("main", frames, std::nullopt), (LayoutAnchor{"right", Edge::left, Alignment::start}));
}

TEST(LayoutAnchors, CapturedTiesAndPreviousAnchor) {
  // "b1" and "b2" touch "x" with equal contact: the smaller key wins.
  const std::map<std::string, Rect> equal = {
      {"x", {100, 0, 100, 100}}, {"b2", {200, 0, 100, 100}}, {"b1", {0, 0, 100, 100}}};
  EXPECT_EQ(LayoutAnchors::captured("x", equal, std::nullopt)->neighbor, "b1");
  // A previous neighbour that still touches stays, even with a shorter contact.
  const std::map<std::string, Rect> frames = {
      {"x", {100, 0, 100, 100}}, {"long", {0, 0, 100, 100}}, {"short", {200, 90, 100, 100}}};
  EXPECT_EQ(LayoutAnchors::captured("x", frames, std::nullopt)->neighbor, "long");
  EXPECT_EQ(LayoutAnchors::captured("x", frames, LayoutAnchor{"short", Edge::left, Alignment::end}),
            (LayoutAnchor{"short", Edge::left, Alignment::end}));
  // The neighbour is kept with the edge it has now; an alignment for another edge is not.
  EXPECT_EQ(LayoutAnchors::captured("x", frames, LayoutAnchor{"short", Edge::top, Alignment::end}),
            (LayoutAnchor{"short", Edge::left, Alignment::start}));
  // Exactly as wide as the neighbour: every alignment fits; the previous one survives the tie.
  const std::map<std::string, Rect> stacked = {{"top", {0, -100, 200, 100}}, {"n", {0, 0, 200, 150}}};
  EXPECT_EQ(LayoutAnchors::captured("top", stacked, std::nullopt)->alignment, Alignment::start);
  EXPECT_EQ(LayoutAnchors::captured("top", stacked, LayoutAnchor{"n", Edge::top, Alignment::center})->alignment,
            Alignment::center);
  // With another edge in the previous anchor, its alignment does not take part.
  EXPECT_EQ(LayoutAnchors::captured("top", stacked, LayoutAnchor{"n", Edge::left, Alignment::end})->alignment,
            Alignment::start);
}

TEST(LayoutAnchors, ReflowsAnAnchoredDisplayAfterTheMainDisplayShrinks) {
  const std::map<std::string, Rect> before = {{"main", {0, 0, 2560, 1440}}, {"side", {2560, 180, 1920, 1080}}};
  const std::map<std::string, Rect> current = {{"main", {0, 0, 1920, 1080}}, {"side", {2560, 180, 1920, 1080}}};
  const std::map<std::string, LayoutAnchor> anchors = {{"side", {"main", Edge::right, Alignment::center}}};
  const auto origins = LayoutAnchors::reflowed(before, current, anchors, {}, true);
  ASSERT_TRUE(origins);
  EXPECT_EQ(*origins, (std::map<std::string, Point>{{"side", {1920, 0}}}));

  // Centred with an odd remainder: the origin is rounded, halves away from zero.
  const std::map<std::string, Rect> odd = {{"main", {0, 0, 1920, 1081}}, {"side", {2560, 180, 1920, 1080}}};
  EXPECT_EQ(LayoutAnchors::reflowed(before, odd, anchors, {}, true),
            (std::map<std::string, Point>{{"side", {1920, 1}}}));
}

TEST(LayoutAnchors, ReflowDeclines) {
  const std::map<std::string, Rect> before = {{"a", {0, 0, 100, 100}}, {"b", {100, 0, 100, 100}}};
  const std::map<std::string, LayoutAnchor> anchors = {{"b", {"a", Edge::right, Alignment::end}}};
  // A display in only one of the maps.
  EXPECT_EQ(LayoutAnchors::reflowed(before, {{"a", {0, 0, 100, 100}}, {"c", {100, 0, 100, 100}}}, anchors, {}, true),
            std::nullopt);
  // Resized, but only origins changed.
  EXPECT_EQ(LayoutAnchors::reflowed(before, {{"a", {0, 0, 100, 100}}, {"b", {100, 50, 100, 100}}}, anchors, {}, true),
            std::nullopt);
  // No active anchor: pinned, or a neighbour that is gone.
  const std::map<std::string, Rect> grown = {{"a", {0, 0, 200, 200}}, {"b", {100, 0, 100, 100}}};
  EXPECT_EQ(LayoutAnchors::reflowed(before, grown, anchors, {"b"}, true), std::nullopt);
  EXPECT_EQ(LayoutAnchors::reflowed(before, grown, {{"b", {"zz", Edge::right, Alignment::end}}}, {}, true),
            std::nullopt);
}

TEST(LayoutAnchors, ReflowWithoutResizeAppliesAnotherAlignment) {
  const std::map<std::string, Rect> frames = {{"a", {0, 0, 1000, 1000}}, {"b", {1000, 0, 100, 100}}};
  const auto moved = LayoutAnchors::reflowed(frames, frames, {{"b", {"a", Edge::right, Alignment::end}}}, {}, false);
  EXPECT_EQ(moved, (std::map<std::string, Point>{{"b", {1000, 900}}}));
  // Moves below half a point are left out.
  const std::map<std::string, Rect> close = {{"a", {0, 0, 1000, 1000}}, {"b", {1000, 899.6, 100, 100}}};
  EXPECT_EQ(LayoutAnchors::reflowed(close, close, {{"b", {"a", Edge::right, Alignment::end}}}, {}, false),
            std::nullopt);
}

TEST(LayoutAnchors, AnchorNamingAPinnedDisplayStillRelatesThem) {
  // "a" is main; "p" is pinned and anchored nowhere; "c" names "p" and follows it.
  const std::map<std::string, Rect> before = {
      {"a", {0, 0, 100, 100}}, {"c", {300, 0, 50, 50}}, {"p", {100, 0, 200, 100}}};
  const std::map<std::string, Rect> current = {
      {"a", {0, 0, 100, 100}}, {"c", {300, 0, 50, 50}}, {"p", {100, 0, 100, 100}}};
  const std::map<std::string, LayoutAnchor> anchors = {{"c", {"p", Edge::right, Alignment::end}},
                                                       {"p", {"a", Edge::right, Alignment::end}}};
  const auto origins = LayoutAnchors::reflowed(before, current, anchors, {"p"}, true);
  // "p" keeps its current rectangle; "c" goes to its right edge, bottoms flush.
  EXPECT_EQ(origins, (std::map<std::string, Point>{{"c", {200, 50}}}));
}

TEST(LayoutAnchors, ThePartnersAnchorRelatesThemToo) {
  // "a" (main) is anchored to "b" with its end alignment; "b" itself has no anchor. The pair
  // is related through a's anchor, and b is placed against a with a's alignment.
  const std::map<std::string, Rect> before = {{"a", {0, 0, 1000, 1000}}, {"b", {1000, 0, 100, 100}}};
  const std::map<std::string, Rect> current = {{"a", {0, 0, 500, 500}}, {"b", {1000, 0, 100, 100}}};
  EXPECT_EQ(LayoutAnchors::reflowed(before, current, {{"a", {"b", Edge::left, Alignment::end}}}, {}, true),
            (std::map<std::string, Point>{{"b", {500, 400}}}));
}

TEST(LayoutAnchors, UnanchoredTouchingDisplaysKeepTheirPositionAlongTheSide) {
  // "b" touches "a" without any anchor relation; it follows through the edge offset mapping.
  const std::map<std::string, Rect> before = {{"a", {0, 0, 1000, 1000}}, {"b", {1000, 450, 100, 100}},
                                              {"c", {0, -100, 100, 100}}};
  const std::map<std::string, Rect> current = {{"a", {0, 0, 500, 500}}, {"b", {1000, 450, 100, 100}},
                                               {"c", {0, -100, 100, 100}}};
  const auto origins = LayoutAnchors::reflowed(before, current, {{"c", {"a", Edge::top, Alignment::start}}}, {}, true);
  // r = 450 of 0..900 maps to half of 0..400: y 200.
  EXPECT_EQ(origins, (std::map<std::string, Point>{{"b", {500, 200}}}));
}

TEST(LayoutAnchors, DisplaysThatTouchNothingOnlyMoveOutOfOverlaps) {
  const std::map<std::string, Rect> before = {{"a", {0, 0, 100, 100}}, {"b", {100, 0, 100, 100}},
                                              {"far", {300, 0, 100, 100}}};
  const std::map<std::string, Rect> current = {{"a", {0, 0, 100, 100}}, {"b", {100, 0, 250, 100}},
                                               {"far", {300, 0, 100, 100}}};
  const auto origins = LayoutAnchors::reflowed(before, current, {{"b", {"a", Edge::right, Alignment::start}}}, {}, true);
  // "b" grew into "far"; "far" is pushed right, the shorter way out.
  EXPECT_EQ(origins, (std::map<std::string, Point>{{"far", {350, 0}}}));
}

TEST(LayoutAnchors, EdgeOffsetMappingKeepsContactAtTheEnds) {
  const Rect parentWas(0, 0, 1000, 1000);
  const Rect parent(0, 0, 500, 500);
  const Size size{100, 100};
  // Touching the parent's side just at its end (one point of overlap) keeps the minimum contact.
  EXPECT_EQ(LayoutAnchors::placed(size, Edge::right, parent, std::nullopt, Rect(1000, 999, 100, 100), parentWas),
            Rect(500, 499, 100, 100));
  // Lying just above the start keeps one point of contact too.
  EXPECT_EQ(LayoutAnchors::placed(size, Edge::right, parent, std::nullopt, Rect(1000, -99, 100, 100), parentWas),
            Rect(500, -99, 100, 100));
  // A display longer than its parent's side: centred stays centred.
  EXPECT_EQ(LayoutAnchors::placedUnrounded({300, 300}, Edge::bottom, Rect(0, 0, 200, 100), std::nullopt,
                                           Rect(-50, 100, 300, 300), Rect(0, 0, 200, 100)),
            Rect(-50, 100, 300, 300));
  EXPECT_EQ(LayoutAnchors::placed({300, 300}, Edge::top, Rect(0, 0, 201, 100), Alignment::center, Rect(),
                                  Rect()),
            Rect(-50, -300, 300, 300));  // -49.5 rounds away from zero
}

}  // namespace
}  // namespace tarnivox
